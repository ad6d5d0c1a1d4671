// The window for those who use the keyboard alone, and for screen readers.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

#include "app_window.h"
#include "vcl/Dialogs.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::vcl::FileDialog;

// Answers the file dialog with `files` and notes how it was asked.
struct ChosenFiles {
    // The handler keeps a pointer to this object, so the object must stay where it is until its
    // destructor takes the handler out. An empty optional stands for a dialog the user cancelled.
    explicit ChosenFiles(std::optional<std::vector<UnicodeString>> files) {
        previous = hapchigi::vcl::set_file_dialog_handler([this, files](const FileDialog& dialog) {
            asked.push_back(dialog);
            return files;
        });
    }
    // Puts back whichever handler was in place before, so these objects may be nested as long as
    // they end in reverse order.
    ~ChosenFiles() { hapchigi::vcl::set_file_dialog_handler(previous); }
    std::vector<FileDialog> asked;
    hapchigi::vcl::FileDialogHandler previous;
};

// Adds activation to the shown window: Qt gives keyboard focus only within the active window, and
// the tests of focus depend on it. The base constructor has already shown the form by the time
// this one runs.
struct KeyWindow : AppWindow {
    KeyWindow() {
        QApplication::setActiveWindow(form->widget());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form->widget()));
    }
    QWidget* list() const { return form->ListBox1->widget(); }
};

TEST(Keyboard, ctrl_o_or_insert_adds_the_files_chosen_as_a_drop_would) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_O, Qt::ControlModifier}, {Qt::Key_Insert, Qt::NoModifier}};
    for (const auto& k : keys) {
        KeyWindow window;
        // The choice mixes in a text file and is not in name order: the list must drop the first
        // and keep the order given, b before a.
        ChosenFiles chosen(std::vector<UnicodeString>{u"/d/b.pptx", u"/d/notes.txt", u"/d/a.PPT"});
        QTest::keyClick(window.list(), k.key, k.modifiers);
        // Stops here if the dialog was not asked for exactly once, since asked[0] is read next.
        ASSERT_EQ(chosen.asked.size(), 1u) << k.key;
        EXPECT_TRUE(chosen.asked[0].multiple);
        // Pos counts from 1 and gives 0 when the text is not found.
        EXPECT_NE(chosen.asked[0].filter.Pos(u"*.ppt*"), 0) << chosen.asked[0].filter;
        EXPECT_EQ(window.entries(), (std::vector<UnicodeString>{u"/d/b.pptx", u"/d/a.PPT"}));
        EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());
    }
    KeyWindow window; // a dialog cancelled adds nothing
    ChosenFiles cancelled(std::nullopt);
    QTest::keyClick(window.list(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(cancelled.asked.size(), 1u);
    EXPECT_TRUE(window.entries().empty());
}

TEST(Keyboard, ctrl_v_or_shift_insert_adds_files_copied_in_a_file_manager) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        KeyWindow window;
        // Not deleted here: setMimeData hands it over to the clipboard.
        auto* copied = new QMimeData;
        // Two of the four must fall away for different reasons: x.txt for its extension, and the
        // https address because local_files keeps only local URLs, although its name ends in
        // .pptx.
        copied->setUrls({QUrl::fromLocalFile("/d/발표.pptx"), QUrl::fromLocalFile("/d/x.txt"),
                         QUrl("https://example.org/c.pptx"), QUrl::fromLocalFile("/d/b.pptm")});
        QApplication::clipboard()->setMimeData(copied);
        QTest::keyClick(window.list(), k.key, k.modifiers);
        EXPECT_EQ(window.entries(), (std::vector<UnicodeString>{u"/d/발표.pptx", u"/d/b.pptm"}))
            << k.key;
    }
    KeyWindow window; // copied text is no file
    // The text reads like a path, but setText puts no URL list on the clipboard, and only URLs are
    // looked at.
    QApplication::clipboard()->setText("/d/a.pptx");
    QTest::keyClick(window.list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(window.entries().empty());
}

// The steps run on one window, each starting from the order the one before left. From a, b, c with
// b selected, Alt+Down gives a, c, b with the selection at 2, and a second one at the bottom
// changes nothing. Alt+Up then carries b to 1 and to 0, where another has no effect. Down without
// Alt moves only the selection, to 1, and leaves the order alone.
TEST(Keyboard, alt_up_and_down_move_the_selected_entry_which_stays_selected) {
    KeyWindow window;
    window.drop({"/d/a.pptx", "/d/b.pptx", "/d/c.pptx"});
    window.form->ListBox1->ItemIndex = 1;
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<UnicodeString> order;
        int selected;
    } steps[] = {
        {Qt::Key_Down, Qt::AltModifier, {u"/d/a.pptx", u"/d/c.pptx", u"/d/b.pptx"}, 2},
        {Qt::Key_Down, Qt::AltModifier, {u"/d/a.pptx", u"/d/c.pptx", u"/d/b.pptx"}, 2},
        {Qt::Key_Up, Qt::AltModifier, {u"/d/a.pptx", u"/d/b.pptx", u"/d/c.pptx"}, 1},
        {Qt::Key_Up, Qt::AltModifier, {u"/d/b.pptx", u"/d/a.pptx", u"/d/c.pptx"}, 0},
        {Qt::Key_Up, Qt::AltModifier, {u"/d/b.pptx", u"/d/a.pptx", u"/d/c.pptx"}, 0},
        {Qt::Key_Down, Qt::NoModifier, {u"/d/b.pptx", u"/d/a.pptx", u"/d/c.pptx"}, 1},
    };
    for (const auto& step : steps) {
        QTest::keyClick(window.list(), step.key, step.modifiers);
        EXPECT_EQ(window.entries(), step.order) << step.key << " " << step.selected;
        EXPECT_EQ(window.form->ListBox1->ItemIndex, step.selected) << step.key;
    }
}

// The list is empty, so a merge that starts can only end in the prompt to drop files. One prompt
// for each control shows that Enter reached the merge without any file being written.
TEST(Keyboard, enter_in_the_path_box_or_on_the_button_merges) {
    const UnicodeString prompt = u"합칠 파워포인트파일들을 끌어다 놓으세여";
    KeyWindow window;
    hapchigi::vcl::MessageBoxCapture boxes;
    for (TControl* control : std::vector<TControl*>{window.form->Edit1, window.form->Button1}) {
        control->SetFocus();
        QTest::keyClick(control->widget(), Qt::Key_Return);
    }
    // Checked with ASSERT because the two boxes are indexed below.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, prompt);
    EXPECT_EQ(boxes.boxes()[1].text, prompt);
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it. It can be
// null, which is why each use is checked first.
QAccessibleInterface* accessible(const TControl* control) {
    return QAccessible::queryAccessibleInterface(control->widget());
}

TEST(Accessibility, the_path_box_is_named_by_its_label_and_the_list_by_what_it_holds) {
    Application->Initialize(); // the program's messages in Korean, as at its start
    AppWindow window;
    QAccessibleInterface* edit = accessible(window.form->Edit1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(QAccessible::Name), "합친후 저장파일:");
    // The name alone could be a copy of the label's text; the relation proves that the box is tied
    // to the label widget itself.
    const auto labels = edit->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->object(), window.form->Label1->widget());

    QAccessibleInterface* list = accessible(window.form->ListBox1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), "합칠 파일 목록");
    EXPECT_EQ(list->text(QAccessible::Description),
              "합칠 파워포인트 파일들을 여기에 끌어다 놓으세여");
}

// The relative luminance contrast that WCAG measures text by.
double contrast(QColor one, QColor other) {
    const auto luminance = [](QColor colour) {
        // Undoes the sRGB curve so that the channels can be added as light. Dark values lie on its
        // straight part: 0.03 becomes 0.03 / 12.92, about 0.0023.
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double first = luminance(one), second = luminance(other);
    // Lighter over darker, so the order of the arguments does not matter. Black on white gives
    // 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

TEST(Accessibility, the_empty_list_hint_is_readable_and_the_list_shows_its_focus) {
    KeyWindow window;
    QWidget* viewport = window.form->ListBox1->client_widget();
    // Strokes thick enough to show their colour whole, not only its antialiased edge.
    QFont large = viewport->font();
    large.setPixelSize(48);
    large.setBold(true);
    window.form->ListBox1->widget()->setFont(large);
    // Moves the focus off the list, so that the first picture shows it without.
    window.form->Edit1->SetFocus();
    const QImage unfocused = viewport->grab().toImage();
    // A pixel near the corner stands for the background, so the hint must not be drawn there.
    const QColor base = unfocused.pixelColor(1, 1);
    // The search assumes a hint darker than its background. With light text on a dark list,
    // darkest would stay at the background colour and the contrast would come out near 1.
    QColor darkest = base;
    for (int y = 0; y < unfocused.height(); ++y)
        for (int x = 0; x < unfocused.width(); ++x)
            if (QColor pixel = unfocused.pixelColor(x, y); pixel.lightness() < darkest.lightness())
                darkest = pixel;
    // 4.5 is the WCAG minimum for text of normal size. The enlarged font is only for measuring, so
    // the lower limit for large text does not apply.
    EXPECT_GE(contrast(darkest, base), 4.5)
        << darkest.name().toStdString() << " on " << base.name().toStdString();

    window.form->ListBox1->SetFocus();
    EXPECT_NE(viewport->grab().toImage(), unfocused) << "an empty list shows it has the focus";
}

TEST(Window, long_paths_are_cut_in_the_middle_and_shown_whole_in_a_tip) {
    AppWindow window;
    const std::string path = "/home/me/" + std::string(120, 'x') + "/발표 자료 마지막.pptx";
    window.drop({path});
    // The cast is unchecked and relies on the list box being built on a QListWidget.
    auto* list = static_cast<QListWidget*>(window.form->ListBox1->widget());
    // Eliding in the middle keeps the file name at the end of the path in view. It affects only
    // the painting, so the item's text must still be the full path.
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(list->item(0)->toolTip().toStdString(), path);
    EXPECT_EQ(list->item(0)->text().toStdString(), path) << "the entry itself is the whole path";
}

} // namespace
