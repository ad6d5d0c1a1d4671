/*
 * Compares the main window as it is built with its design: frame, control positions, fonts,
 * captions, tab order, the hint in the empty list and the application icon. The tests read the Qt
 * widgets behind the form's controls, so they check what is really on screen and not just the
 * stored properties.
 */
#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

#include "app_window.h"

namespace {

TEST(MainWindow, has_the_fixed_size_caption_and_border_of_the_design) {
    AppWindow window;
    QWidget* frame = window.form->widget();
    EXPECT_EQ(frame->size(), QSize(593, 329));
    // Equal minimum and maximum sizes are what keep the user from resizing the frame.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame->windowTitle(), "Talvenor 파워포인트 합치기 v.0.3");
    EXPECT_EQ(Application->Title, u"hapchigi");
}

TEST(MainWindow, places_the_four_controls_as_designed) {
    AppWindow window;
    const TForm1& form = *window.form;
    const struct {
        const TControl* control;
        QRect rect;
        int font_pixels;
    } cases[] = {
        {form.Label1, {24, 282, 92, 14}, 12},
        {form.ListBox1, {24, 32, 537, 225}, 12},
        {form.Edit1, {122, 278, 343, 21}, 11},
        {form.Button1, {486, 278, 75, 25}, 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.control->widget()->geometry(), c.rect) << c.control->Name;
        EXPECT_EQ(c.control->widget()->font().pixelSize(), c.font_pixels) << c.control->Name;
        EXPECT_EQ(c.control->widget()->font().family(), "Tahoma") << c.control->Name;
    }
    EXPECT_EQ(UnicodeString(form.Label1->Caption), u"합친후 저장파일:");
    EXPECT_EQ(UnicodeString(form.Button1->Caption), u"합치기");
    EXPECT_EQ(UnicodeString(form.Edit1->Text), u"");
    EXPECT_EQ(form.ListBox1->Items->Count, 0);
    EXPECT_EQ(form.ListBox1->ItemHeight, 14);
    EXPECT_EQ(form.ListBox1->DragMode, dmAutomatic);
    EXPECT_EQ(form.DragStartPoint, TPoint(0, 0));
}

TEST(MainWindow, tab_goes_from_the_list_to_the_path_to_the_button) {
    AppWindow window;
    // Qt gives keyboard focus only within the active window, so the test waits for activation
    // before it reads focusWidget(). Each Tab goes to the widget that has the focus then, so a
    // wrong stop also derails the steps after it.
    QApplication::setActiveWindow(window.form->widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.form->widget()));
    EXPECT_EQ(QApplication::focusWidget(), window.form->ListBox1->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.form->Edit1->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window.form->Button1->widget());
}

// The hint is found by comparing pictures: on the empty list, clearing the text must change the
// picture. Once an entry is listed, setting the hint again must change nothing. The order matters,
// since the second half starts with the hint cleared.
TEST(MainWindow, an_empty_list_shows_a_faint_hint_to_drop_files_there) {
    AppWindow window;
    TListBox& list = *window.form->ListBox1;
    const UnicodeString hint = list.TextHint;
    EXPECT_EQ(hint, u"합칠 파워포인트 파일들을 여기에 끌어다 놓으세여");
    const auto picture = [&] { return list.client_widget()->grab().toImage(); };
    const QImage with_hint = picture();
    list.TextHint = u"";
    EXPECT_NE(picture(), with_hint) << "the hint is drawn on the empty list";
    window.drop({"/d/a.pptx"});
    const QImage listed = picture();
    list.TextHint = hint;
    EXPECT_EQ(picture(), listed) << "a list with entries shows no hint";
}

TEST(MainWindow, carries_a_16_pixel_icon) {
    Application->Initialize();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
}

} // namespace
