/*
 * Drives the program's window offscreen and checks which names reach its list and what the output
 * path box then says. Each test builds an AppWindow with a home of its own, feeds it by drops or a
 * command line, and compares entries() and Edit1 with what is expected. Text put into Edit1
 * beforehand serves as a marker: a drop that adds an entry replaces it with the default path, and
 * one that adds nothing leaves it alone.
 */
#include <QDir>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app_window.h"
#include "vcl/message_box.h"

namespace {

TEST(
    Intake,
    keeps_names_whose_extension_begins_with_ppt_or_is_opendocument_and_rewrites_the_path_only_then) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"/d/a.ppt", true},   {"/d/a.pptx", true},    {"/d/a.pptm", true},    {"/d/a.PPTX", true},
        {"/d/a.pPtM", true},  {"/d/a.pptxold", true}, {"/d/a.old.ppt", true}, {"/d/a.pps", false},
        {"/d/a.ppsx", false}, {"/d/a.pot", false},    {"/d/a.potx", false},   {"/d/a.pp", false},
        {"/d/a.odp", true},   {"/d/a.OTP", true},     {"/d/a.fodp", true},    {"/d/a.odt", false},
        {"/d/pptx", false},   {"/d/a.ppt/b", false},  {"/d/a.txt", false},    {"/d/.ppt", true},
    };
    // One window serves all the cases, so the expected list grows with each accepted name and a
    // refused one must leave the earlier entries as they were.
    AppWindow window;
    hapchigi::vcl::MessageBoxCapture boxes;
    std::vector<UnicodeString> listed;
    for (const auto& c : cases) {
        // Set again for every case, since an accepted name before it will have overwritten the
        // marker.
        window.form->Edit1->Text = u"typed by the user";
        window.drop({c.name});
        if (c.accepted)
            listed.push_back(UnicodeString(c.name));
        EXPECT_EQ(window.entries(), listed) << c.name;
        EXPECT_EQ(UnicodeString(window.form->Edit1->Text),
                  c.accepted ? window.default_output() : u"typed by the user")
            << c.name;
    }
    // Refused names are passed over silently; only a folder without presentations brings up a
    // message.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(Intake, files_given_on_the_command_line_are_listed_as_if_dropped) {
    // The first argument is the program's own name and must not be listed. The relative a.pptx is
    // expected as an absolute path under the current folder.
    const char* argv[] = {"hapchigi", "a.pptx", "/d/b.PPT", "/d/notes.txt", "/d/c.pptm"};
    struct CommandLine {
        CommandLine(int argc, const char* const* argv) {
            hapchigi::vcl::set_command_line(argc, argv);
        }
        // Clears the command line so that windows made by later tests start empty. Declared before
        // the window, this object also outlives it.
        ~CommandLine() { hapchigi::vcl::set_command_line(0, nullptr); }
    } command_line(5, argv);
    AppWindow window;
    const UnicodeString here = QDir::currentPath();
    EXPECT_EQ(window.entries(),
              (std::vector<UnicodeString>{here + u"/a.pptx", u"/d/b.PPT", u"/d/c.pptm"}));
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());
}

// After a removal the same index is selected, which now holds the next entry: taking b out of a,
// b, c at index 1 leaves c selected at 1. Taking out the last, at index 2, has no next, so the
// selection falls back to 1. With nothing selected, or with another key, nothing changes.
TEST(Intake, delete_or_backspace_takes_out_the_selected_entry_and_selects_the_next) {
    const struct {
        Qt::Key key;
        int selected;
        std::vector<UnicodeString> left;
        int selected_after;
    } cases[] = {
        {Qt::Key_Delete, 1, {u"/d/a.pptx", u"/d/c.pptx"}, 1},
        {Qt::Key_Backspace, 0, {u"/d/b.pptx", u"/d/c.pptx"}, 0},
        {Qt::Key_Delete, 2, {u"/d/a.pptx", u"/d/b.pptx"}, 1},
        {Qt::Key_Delete, -1, {u"/d/a.pptx", u"/d/b.pptx", u"/d/c.pptx"}, -1},
        {Qt::Key_Escape, 1, {u"/d/a.pptx", u"/d/b.pptx", u"/d/c.pptx"}, 1},
    };
    for (const auto& c : cases) {
        // Every case removes from the same three entries, so each needs a fresh window.
        AppWindow window;
        window.drop({"/d/a.pptx", "/d/b.pptx", "/d/c.pptx"});
        window.form->ListBox1->ItemIndex = c.selected;
        QTest::keyClick(window.form->ListBox1->widget(), c.key);
        EXPECT_EQ(window.entries(), c.left) << c.key << " " << c.selected;
        EXPECT_EQ(window.form->ListBox1->ItemIndex, c.selected_after) << c.key << " " << c.selected;
    }
    AppWindow window; // and the last one goes too
    window.drop({"/d/a.pptx"});
    window.form->ListBox1->ItemIndex = 0;
    QTest::keyClick(window.form->ListBox1->widget(), Qt::Key_Delete);
    EXPECT_TRUE(window.entries().empty());
    EXPECT_EQ(window.form->ListBox1->ItemIndex, -1);
}

TEST(Intake, lists_a_mixed_drop_in_the_order_delivered_duplicates_included) {
    AppWindow window;
    window.drop(
        {"/d/1.pptx", "/d/notes.txt", "/d/2.ppt", "/d/1.pptx", "/d/photo.png", "/d/3.pptm"});
    // A second drop is appended to the first, even when its file is already listed.
    window.drop({"/d/2.ppt"});
    EXPECT_EQ(window.entries(), (std::vector<UnicodeString>{u"/d/1.pptx", u"/d/2.ppt", u"/d/1.pptx",
                                                            u"/d/3.pptm", u"/d/2.ppt"}));
}

TEST(Intake, takes_any_name_whole_from_any_part_of_the_window) {
    AppWindow window;
    // 3 + 250 + 1 + 100 + 5 = 359 characters, more than MAX_PATH, so a reader with a fixed buffer
    // of that size would cut it short.
    const std::string long_name =
        "/d/" + std::string(250, 'x') + "/" + std::string(100, 'y') + ".pptx";
    // Percent escapes are decoded exactly once: %2520 becomes the literal text %20, not a space,
    // and %23 becomes a # inside the name instead of starting a URL fragment.
    const struct {
        QUrl url;
        const char16_t* listed;
    } cases[] = {
        {QUrl::fromLocalFile("/d/with spaces/my deck.pptx"), u"/d/with spaces/my deck.pptx"},
        {QUrl::fromLocalFile("/d/발표 자료/합친파일.pptx"), u"/d/발표 자료/합친파일.pptx"},
        {QUrl("file:///d/%ED%95%9C%EA%B8%80%2520.ppt"), u"/d/한글%20.ppt"},
        {QUrl("file:///d/a%23b.pptx"), u"/d/a#b.pptx"},
    };
    const TForm1& form = *window.form;
    // Paired with cases by index, so there must be at least as many targets as cases. Each drop
    // lands on a different control, and the long name below on the form itself.
    QWidget* targets[] = {form.ListBox1->client_widget(), form.Edit1->widget(),
                          form.Button1->widget(), form.Label1->widget()};
    std::vector<UnicodeString> listed;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(drop_files_on(targets[i], {cases[i].url}));
        listed.push_back(cases[i].listed);
    }
    window.drop({long_name}, form.widget());
    listed.push_back(UnicodeString(long_name));
    EXPECT_EQ(window.entries(), listed);
    // The name is plain ASCII, so its byte count and its UTF-16 length agree.
    EXPECT_EQ(window.entries().back().Length(), static_cast<int>(long_name.size()));
}

TEST(Intake, a_folder_stands_for_its_presentations_in_name_order_even_named_like_one) {
    AppWindow window;
    hapchigi::vcl::MessageBoxCapture boxes;
    // The folder's own name would pass the extension test, so it has to be recognised as a folder
    // before its name is judged.
    const auto folder = window.home.make_folder("slides.ppt");
    // Numbers are ordered by value: plain character order would put "10" before "2". The ~$ name
    // has a fitting extension but is expected to be left out, like the lock files Office keeps
    // beside open documents.
    for (const auto* name : {"10 끝.pptx", "2 중간.PPT", "1 시작.odp", "notes.txt", "~$2 중간.PPT"})
        std::ofstream(folder / name) << "deck";
    // A subfolder is neither listed as a file nor searched, whatever its name.
    std::filesystem::create_directory(folder / "inner.pptx");
    window.form->Edit1->Text = u"typed by the user";
    window.drop({folder.string()});
    EXPECT_EQ(window.entries(),
              (std::vector<UnicodeString>{UnicodeString((folder / "1 시작.odp").string()),
                                          UnicodeString((folder / "2 중간.PPT").string()),
                                          UnicodeString((folder / "10 끝.pptx").string())}));
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());
    EXPECT_TRUE(boxes.boxes().empty());

    // A folder with none says so, naming it, and changes nothing.
    const auto empty = window.home.make_folder("빈 폴더");
    window.form->Edit1->Text = u"typed by the user";
    window.drop({empty.string()});
    EXPECT_EQ(window.entries().size(), 3u);
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), u"typed by the user");
    // Stops the test here if no box came up, since front() below needs one.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(QString(boxes.boxes().front().text)
                    .startsWith(QString::fromStdString(empty.string() + ": ")))
        << boxes.boxes().front().text.utf8();
}

// The default path is worked out afresh at each drop, so one running window follows changes to the
// desktop setting.
TEST(Intake, default_path_follows_the_desktop_folder_or_falls_back_to_home) {
    AppWindow window;
    window.drop({"/d/a.pptx"});
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());

    // The folder has to exist, because desktop_folder gives nothing for one that does not.
    const auto desktop = window.home.make_folder("바탕 화면");
    window.home.write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n");
    window.drop({"/d/b.pptx"});
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text),
              UnicodeString(desktop.string()) + u"/합친파일.pptx");

    // The configured folder was never created, so the path falls back to the home folder itself,
    // not to the Desktop folder that is still there.
    window.home.write_user_dirs("XDG_DESKTOP_DIR=\"$HOME/nowhere\"\n");
    window.drop({"/d/c.pptx"});
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text),
              UnicodeString(window.home.home().string()) + u"/합친파일.pptx");
}

} // namespace
