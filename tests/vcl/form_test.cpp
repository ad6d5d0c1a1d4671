/*
 * Tests forms built from layout text, their response to keys, clicks and window messages, and the
 * display of errors, message boxes and the busy cursor. Tests that need a form get it from
 * make_form(), drive its Qt widgets and read the widgets, the form's log or a MessageBoxCapture.
 * Application and Screen are shared by the whole program, so a test that changes them sets them
 * back before it ends.
 */
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "test_form.h"
#include "tests/support/thrown.h"
#include "vcl/Dialogs.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::vcl::BoxIcon;
using hapchigi::vcl::MessageBox;
using hapchigi::vcl::MessageBoxCapture;

// Builds the form in two steps, construction and then AfterConstruction(). If the second throws,
// the unique_ptr destroys the form and the exception reaches the caller. The default layout is a
// Qt resource.
std::unique_ptr<TTestForm> make_form(UnicodeString layout = u":/test_form.dfm") {
    auto form = std::make_unique<TTestForm>(std::move(layout));
    form->AfterConstruction();
    return form;
}

TEST(Form, layout_creates_binds_and_then_raises_on_create) {
    const auto form = make_form();
    ASSERT_NE(form->Button1, nullptr);
    ASSERT_NE(form->Edit1, nullptr);
    // Comparing the whole log also shows that creation was logged once and nothing else was.
    EXPECT_EQ(form->log, std::vector<std::string>{"create, controls bound"});
    EXPECT_EQ(form->Name, u"TestForm");
    EXPECT_EQ(form->Button1->Name, u"Button1");
    EXPECT_EQ(UnicodeString(form->Caption), u"시험 폼");
    EXPECT_EQ(UnicodeString(form->Button1->Caption), u"합치기");
    EXPECT_EQ(form->Edit1->Left, 10);
    EXPECT_EQ(form->Edit1->Top, 80);
    EXPECT_EQ(form->Edit1->Width, 150);
    EXPECT_EQ(form->Button1->widget()->parentWidget(), form->widget());
    EXPECT_EQ(form->widget()->font().pixelSize(), 11);
}

TEST(Form, single_border_fixes_the_size_and_offers_minimise_but_not_maximise) {
    const auto form = make_form();
    QWidget* window = form->widget();
    // Equal minimum and maximum sizes are what stops a Qt window from being resized.
    EXPECT_EQ(window->minimumSize(), QSize(300, 120));
    EXPECT_EQ(window->maximumSize(), QSize(300, 120));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(Form, tab_order_follows_the_layout_not_the_creation_order) {
    const auto form = make_form();
    form->Show();
    QApplication::setActiveWindow(form->widget());
    // Keyboard focus needs an active window, so the checks wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    EXPECT_EQ(QApplication::focusWidget(), form->Button1->widget());
    // The steps build on each other: from Button1, Tab goes to Edit1, the next Tab wraps round to
    // Button1, and Backtab wraps back to Edit1.
    const struct {
        Qt::Key key;
        TControl* focused;
    } steps[] = {
        {Qt::Key_Tab, form->Edit1}, {Qt::Key_Tab, form->Button1}, {Qt::Key_Backtab, form->Edit1}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.focused->widget());
    }
}

TEST(Form, a_click_runs_the_handler_the_layout_names) {
    const auto form = make_form();
    form->Show();
    QTest::mouseClick(form->Button1->widget(), Qt::LeftButton);
    EXPECT_EQ(form->log.back(), "click");
}

TEST(Form, layout_faults_fail_construction) {
    const struct {
        const char* layout;
        const char16_t* message;
    } cases[] = {
        {"object F: TTestForm\n  OnCreate = Missing\nend\n", u"layout: no handler named Missing"},
        {"object F: TTestForm\n  OnCreate = WrongShape\nend\n",
         u"handler WrongShape does not fit the event"},
        {"object F: TTestForm\n  object Edit1: TButton\n  end\nend\n",
         u"layout: Edit1 has the wrong class"},
        {"object F: TTestForm\n  object X: TGrid\n  end\nend\n",
         u"layout: unknown control class TGrid"},
        {"object F: TTestForm\n  Colour = clRed\nend\n", u"layout: no property Colour"},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = folder.filePath("layout.dfm");
        QFile file(path);
        // The cases reuse one path; Truncate keeps the tail of a longer layout out of a shorter
        // one.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.layout);
        // Closing flushes the buffered text before the form reads the file.
        file.close();
        // When nothing is thrown, the failure message shows the accepted layout and the loop goes
        // on to the next case.
        if (auto error = hapchigi::testing::thrown<Exception>([&] { make_form(path); },
                                                              "accepted: ", c.layout)) {
            EXPECT_EQ(error->Message, c.message);
        }
    }
}

TEST(Form, message_map_takes_its_message_and_passes_on_the_rest) {
    const auto form = make_form();
    // The 7 comes back from the form's handler for WM_DROPFILES, while the 0 below is the answer
    // to a message it does not take.
    EXPECT_EQ(SendMessageW(form->Handle, WM_DROPFILES, 42, 0), 7);
    EXPECT_EQ(SendMessageW(form->Handle, 0x0400, 42, 0), 0);
    EXPECT_EQ(form->log.back(), "drop 42");
    // The creation entry and the drop make two, so the other message left nothing in the log.
    EXPECT_EQ(form->log.size(), 2u);
}

TEST(ErrorDisplay, whatever_escapes_a_handler_is_shown_and_the_program_carries_on) {
    const struct {
        std::function<void()> thrower;
        const char16_t* shown;
    } cases[] = {
        {[] { throw EListError(-1); }, u"List index out of bounds (-1)"},
        {[] { throw std::runtime_error("deck.pptx: not a presentation package"); },
         u"deck.pptx: not a presentation package"},
        {[] { throw 42; }, u""},
    };
    const auto form = make_form();
    form->Show();
    for (const auto& c : cases) {
        // A new capture for each case, so boxes() holds only what this click showed.
        MessageBoxCapture boxes;
        form->on_click = c.thrower;
        QTest::mouseClick(form->Button1->widget(), Qt::LeftButton);
        EXPECT_EQ(boxes.boxes(), (std::vector<MessageBox>{{u"hapchigi", c.shown, BoxIcon::error}}));
    }
    form->on_click = nullptr;
    QTest::mouseClick(form->Button1->widget(), Qt::LeftButton);
    // Three throwing clicks and this last one make four, so a click is logged even when its
    // handler throws.
    EXPECT_EQ(std::count(form->log.begin(), form->log.end(), "click"), 4);
}

TEST(ErrorDisplay, message_boxes_carry_the_application_title) {
    MessageBoxCapture boxes;
    ShowMessage(u"합치기 완료~~");
    const Exception error(u"boom");
    Application->ShowException(&error);
    // One comparison covers title, text, icon and order: information for a plain message, error
    // for an exception.
    EXPECT_EQ(boxes.boxes(),
              (std::vector<MessageBox>{{u"hapchigi", u"합치기 완료~~", BoxIcon::information},
                                       {u"hapchigi", u"boom", BoxIcon::error}}));
}

// The server's progress window may be the active one when the program shows how the work ended,
// and goes while that box is open.
TEST(ErrorDisplay, a_box_belongs_to_the_main_form_not_to_a_window_that_goes_while_it_is_open) {
    auto form = make_form();
    Application->MainForm = form.get();
    form->Show();
    auto* passing = new QWidget(nullptr, Qt::Window);
    passing->show();
    QApplication::setActiveWindow(passing);
    QWidget* owner = nullptr;
    // Runs once the box below has an event loop going. The first timer deletes the active window;
    // the second, started inside it, runs a turn later, notes the parent of the box and closes it,
    // without which the call would keep waiting.
    QTimer::singleShot(0, [&] {
        delete passing;
        QTimer::singleShot(0, [&] {
            // Had the box gone with the deleted window, the cast would give null, owner would stay
            // null and the last check would fail.
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                owner = box->parentWidget();
                box->done(0);
            }
        });
    });
    // Keeps the handler that was in place, to be put back right after the box closes.
    auto capture = hapchigi::vcl::set_message_box_handler(nullptr); // the platform's own box
    hapchigi::vcl::show_message_box({u"hapchigi", u"합치기를 취소했습니다."});
    hapchigi::vcl::set_message_box_handler(capture);
    // The form is destroyed when the test ends, so the global pointer to it is cleared here.
    Application->MainForm = nullptr;
    EXPECT_EQ(owner, form->widget());
}

TEST(Screen, busy_cursor_holds_until_set_back) {
    Screen->Cursor = crHourGlass;
    // ASSERT because the next line dereferences the cursor.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->Cursor = crDefault;
    // Null means the override is gone, not replaced by an arrow, so widgets show their own cursors
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
