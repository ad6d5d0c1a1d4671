/*
 * Works the main window as a user does, by dropping files, typing an output path and clicking the
 * button, then checks the message boxes, the list, the path field and the files on disk.
 * MergeWindow resets COM and registers the program's own server; tests that need another server,
 * or none, change the registration after constructing it. Message boxes are captured in order, so
 * answers must be queued before the click that raises the question. The click returns when the
 * merge is over, and a successful merge empties both list and path, so a test reads the typed path
 * before it or uses default_output().
 */
#include <QApplication>
#include <QGuiApplication>
#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

#include "app_window.h"
#include "com/dispatch_object.h"
#include "com/registry.h"
#include "deck_builder.h"
#include "engine/automation/server.h"
#include "engine/pml/messages.h"
#include "file_snapshot.h"
#include "libreoffice.h"
#include "package_probe.h"
#include "tools.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::vcl::BoxAnswer;
using hapchigi::vcl::BoxButtons;
using hapchigi::vcl::BoxIcon;
using hapchigi::vcl::MessageBox;
using hapchigi::vcl::MessageBoxCapture;

// Both texts are compared in full, so their spelling has to stay exactly what the window shows.
const UnicodeString prompt = u"합칠 파워포인트파일들을 끌어다 놓으세여";
const UnicodeString done = u"합치기 완료~~";

// A window whose program has started as the entry point starts it: COM is up and the
// presentation server installed.
struct MergeWindow : AppWindow {
    MergeWindow() {
        Application->Initialize(); // the program's messages in Korean, as at its start
        // Registrations outlast a single window, so earlier ones are dropped before COM starts and
        // this test's server goes in.
        hapchigi::com::reset();
        CoInitialize(nullptr);
        hapchigi::automation::register_server();
    }
    ~MergeWindow() { hapchigi::com::reset(); }

    // Press and release are delivered synchronously, so the whole merge, its message boxes
    // included, has run when this returns.
    void click() const { QTest::mouseClick(form->Button1->widget(), Qt::LeftButton); }

    // Writes a deck of one slide. The text on it later shows in the merged output which file a
    // slide came from and in what order. Calling it again with the same name writes the same path
    // again.
    std::string deck(const std::string& name, const std::string& text) const {
        const auto file = scratch / (name + ".pptx");
        hapchigi::testing::write_deck(file, {.slides = {{.text = text}}});
        return file.string();
    }

    hapchigi::testing::ScratchDir scratch;
    MessageBoxCapture boxes;
};

// Stands in for the server to see the cursor while the merge runs, then fails the call.
class CursorProbe : public hapchigi::com::DispatchObject {
public:
    // Keeps a reference to the caller's variable, which must therefore outlive the probe.
    explicit CursorProbe(std::optional<Qt::CursorShape>& seen) : DispatchObject(u"probe") {
        // Visible is the first member the merger uses, so the probe is reached before any file is
        // opened. With no override cursor set, seen stays empty.
        setter(u"Visible", [&seen](const hapchigi::com::Arguments&) {
            if (const QCursor* cursor = QGuiApplication::overrideCursor())
                seen = cursor->shape();
            // Ends the merge right after the sample; the text comes back as the message the window
            // shows.
            throw std::runtime_error("probe stops here");
        });
    }
};

TEST(MergeCommand, an_empty_list_asks_for_files_and_keeps_the_path) {
    MergeWindow window;
    window.form->Edit1->Text = u"/d/typed.pptx";
    window.click();
    EXPECT_EQ(window.boxes.boxes(),
              (std::vector<MessageBox>{{u"hapchigi", prompt, BoxIcon::information}}));
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), u"/d/typed.pptx");
}

TEST(MergeCommand, merges_in_list_order_reports_and_empties_the_window) {
    MergeWindow window;
    window.drop({window.deck("one", "first deck"), window.deck("two", "second deck"),
                 window.deck("three", "third deck")});
    QWidget* list = window.form->ListBox1->client_widget();
    // Rows are 14 pixels high, so y = 2 * 14 + 7 = 35 is the middle of the third row and y = 7 the
    // middle of the first. The drag moves "three" to the top, and the expected order is third,
    // first, second.
    QTest::mousePress(list, Qt::LeftButton, {}, {60, 2 * 14 + 7});
    QTest::mouseMove(list, {60, 14});
    QTest::mouseRelease(list, Qt::LeftButton, {}, {60, 7});
    // Taken now, because success clears Edit1.
    const std::string output = UnicodeString(window.form->Edit1->Text).utf8();
    window.click();
    EXPECT_EQ(window.boxes.boxes(),
              (std::vector<MessageBox>{{u"hapchigi", done, BoxIcon::information}}));
    EXPECT_TRUE(window.entries().empty());
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), u"");
    EXPECT_EQ(hapchigi::testing::PackageProbe(output).slide_texts,
              (std::vector<std::string>{"third deck", "first deck", "second deck"}));
    // An empty result means the checker could not be run, and the test then goes on without it.
    if (const auto check = hapchigi::testing::run_shared_tool("pkgcheck.py", {output})) {
        EXPECT_EQ(check->status, 0) << check->output;
    }
    // A second click meets the emptied list and must ask for files again instead of repeating the
    // merge.
    window.click();
    EXPECT_EQ(window.boxes.boxes().back().text, prompt);
}

TEST(MergeCommand, a_missing_server_stops_before_the_completion_message) {
    MergeWindow window;
    // Takes away the server the constructor registered, then starts COM again, so that only the
    // class is missing and not COM itself.
    hapchigi::com::reset();
    CoInitialize(nullptr);
    window.drop({window.deck("a", "a"), window.deck("b", "b")});
    const auto before = window.entries();
    window.click();
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    EXPECT_EQ(window.boxes.boxes()[0].text, u"에러발생...아마도 오피스가 안깔려있는거 같아여...");
    EXPECT_EQ(window.entries(), before);
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());
    EXPECT_FALSE(std::filesystem::exists(UnicodeString(window.form->Edit1->Text).utf8()));
}

TEST(MergeCommand, an_output_naming_a_listed_file_through_a_link_is_refused) {
    MergeWindow window;
    const auto second = window.deck("b", "b");
    window.drop({window.deck("a", "a"), second});
    const auto link = window.scratch / "elsewhere.pptx";
    // The link's path differs from every listed one as text, so a comparison of strings would let
    // the merge overwrite b.pptx.
    std::filesystem::create_symlink(second, link);
    const auto size = std::filesystem::file_size(second);
    window.form->Edit1->Text = UnicodeString(link.string());
    window.click();
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    // Only the completion message is ruled out here; the exact wording of the refusal is left
    // open.
    EXPECT_NE(window.boxes.boxes()[0].text, done);
    EXPECT_EQ(window.entries().size(), 2u);
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), UnicodeString(link.string()));
    EXPECT_EQ(std::filesystem::file_size(second), size);
}

// Under a Korean name, and with the user's locale not installed, which LibreOffice cannot name
// such a file under.
TEST(MergeCommand, a_legacy_ppt_merges_through_libreoffice) {
    if (!hapchigi::testing::libreoffice_installed())
        GTEST_SKIP() << "no LibreOffice (soffice)";
    MergeWindow window;
    const auto modern = window.deck("modern", "modern deck");
    const auto legacy = window.scratch / "옛 발표.ppt";
    // The conversion names its result after the input, legacy.pptx becoming legacy.ppt, and the
    // file gets its Korean name only afterwards.
    hapchigi::testing::libreoffice_convert({window.deck("legacy", "legacy deck")}, "ppt",
                                           window.scratch.path());
    std::filesystem::rename(window.scratch / "legacy.ppt", legacy);
    // Set after the preparing conversion, so the missing locale applies to the merge and not to
    // making the input. It holds until the end of the test.
    const hapchigi::testing::ScopedEnvironment locale(
        {{"LANG", "ko_ZZ.UTF-8"}, {"LC_ALL", "ko_ZZ.UTF-8"}, {"LANGUAGE", "ko"}});
    window.drop({legacy.string(), modern});
    const std::string output = UnicodeString(window.form->Edit1->Text).utf8();
    window.click();
    ASSERT_EQ(window.boxes.boxes(),
              (std::vector<MessageBox>{{u"hapchigi", done, BoxIcon::information}}));
    const auto texts = hapchigi::testing::PackageProbe(output).slide_texts;
    ASSERT_EQ(texts.size(), 2u);
    // The converted slide need only contain its text, while the slide that was a .pptx from the
    // start must match exactly.
    EXPECT_NE(texts[0].find("legacy deck"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "modern deck");
}

TEST(MergeCommand, an_output_of_no_known_format_is_refused_and_nothing_written) {
    MergeWindow window;
    window.drop({window.deck("a", "a"), window.deck("b", "b")});
    // Lies in the same folder as the inputs, so the file listing at the end would show it had
    // anything been written.
    const auto typed = window.scratch / "merged.txt";
    window.form->Edit1->Text = UnicodeString(typed.string());
    window.click();
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    EXPECT_EQ(window.boxes.boxes()[0].icon, BoxIcon::error);
    EXPECT_NE(window.boxes.boxes()[0].text.Pos(u"저장할 파일 이름은 .pptx, .pptm"), 0)
        << window.boxes.boxes()[0].text;
    EXPECT_EQ(window.entries().size(), 2u);
    EXPECT_EQ(window.scratch.files(), (std::vector<std::string>{"a.pptx", "b.pptx"}));
}

TEST(MergeCommand, a_failure_inside_the_merge_reaches_the_error_display_and_keeps_the_window) {
    MergeWindow window;
    const auto broken = window.scratch / "broken.pptx";
    // Plain text under a .pptx name. It is second in the list, behind a deck that is valid.
    std::ofstream(broken) << "not a package";
    window.drop({window.deck("a", "a"), broken.string()});
    window.click();
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    EXPECT_EQ(window.boxes.boxes()[0].icon, BoxIcon::error);
    EXPECT_NE(window.boxes.boxes()[0].text.Pos(u"broken.pptx"), 0) << window.boxes.boxes()[0].text;
    EXPECT_EQ(window.entries().size(), 2u);
    EXPECT_EQ(UnicodeString(window.form->Edit1->Text), window.default_output());
}

TEST(MergeCommand, a_file_moved_away_is_reported_in_korean_naming_it_and_can_be_deleted) {
    MergeWindow window;
    hapchigi::pml::use_message_language("ko"); // as the program starts its server
    // No file is ever created at this path; the window still lists it, and the fault shows only
    // when merging.
    const auto moved = (window.scratch / "moved-away.pptx").string();
    const auto kept = window.deck("a", "a");
    window.drop({kept, moved});
    window.click();
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    EXPECT_EQ(window.boxes.boxes()[0].text, UnicodeString(moved + ": 파일이 없습니다"));
    // Entries count from 0, so this selects the missing file. The failed merge must leave the list
    // usable enough to remove the entry by key.
    window.form->ListBox1->ItemIndex = 1;
    QTest::keyClick(window.form->ListBox1->widget(), Qt::Key_Delete);
    EXPECT_EQ(window.entries(), std::vector<UnicodeString>{UnicodeString(kept)});
}

// What the engine finds wrong with a file, and the system's reason why it cannot be read,
// come in Korean too.
TEST(MergeCommand, faults_found_in_an_input_are_worded_in_korean) {
    const struct {
        std::string file;
        std::u16string expected;
    } cases[] = {
        {"broken.pptx", u"broken.pptx: 손상된 프레젠테이션 파일입니다(/ppt/slides/slide1.xml 파트: "
                        u"올바른 XML이 아닙니다(1번째 줄: "},
        {"loop.pptx", u"loop.pptx: 읽을 수 없습니다: 기호 연결의 단계가 너무 많음"},
    };
    // As the program starts its server under a locale with no Korean letters (C, or one that
    // is not installed).
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    hapchigi::pml::use_message_language("ko");
    for (const auto& test : cases) {
        MergeWindow window;
        auto entries = hapchigi::testing::deck_entries({.slides = {{.text = "b"}}});
        // Replaces one part of an otherwise whole package with XML that breaks off inside a tag,
        // so the archive opens and the fault lies in the slide.
        entries["ppt/slides/slide1.xml"] = "<p:sld";
        hapchigi::testing::write_zip(window.scratch / "broken.pptx", entries);
        // The target is relative to the link's own folder, so the link points at itself and
        // opening it fails with the system's error for too many link levels.
        std::filesystem::create_symlink("loop.pptx", window.scratch / "loop.pptx");
        window.drop({window.deck("a", "a"), (window.scratch / test.file).string()});
        window.click();
        ASSERT_EQ(window.boxes.boxes().size(), 1u) << test.file;
        EXPECT_NE(window.boxes.boxes()[0].text.Pos(UnicodeString(test.expected)), 0)
            << window.boxes.boxes()[0].text;
    }
    std::setlocale(LC_ALL, locale.c_str());
}

// The merger saves the first file over the output before it inserts the others; a failure
// after that must not leave the first file's slides alone where the previous result was.
TEST(MergeCommand, a_failed_merge_leaves_the_previous_output_byte_for_byte_and_nothing_beside_it) {
    MergeWindow window;
    const auto second = window.deck("b", "b");
    // This first merge makes the previous result that the second one must preserve.
    window.drop({window.deck("a", "a"), window.deck("c", "c")});
    window.click();
    ASSERT_EQ(window.boxes.boxes().back().text, done);
    const std::filesystem::path output = UnicodeString(window.default_output()).utf8();
    const auto desktop = output.parent_path();
    const auto previous = hapchigi::testing::FileSnapshot(output);
    ASSERT_EQ(hapchigi::testing::PackageProbe(output).slide_texts,
              (std::vector<std::string>{"a", "c"}));

    window.drop({window.deck("a", "a"), second});
    // Removed only after the drop, so the list still names it. The deck "a" can be opened and
    // saved over the output before the missing file stops the merge.
    std::filesystem::remove(second);
    window.boxes.answer(BoxAnswer::yes); // to replace the previous result
    window.click();
    // The completion message of the first merge, the question about replacing the output, and the
    // error.
    ASSERT_EQ(window.boxes.boxes().size(), 3u);
    EXPECT_EQ(window.boxes.boxes()[2].icon, BoxIcon::error);
    EXPECT_TRUE(hapchigi::testing::FileSnapshot(output) == previous);
    std::vector<std::string> on_desktop;
    for (const auto& item : std::filesystem::directory_iterator(desktop))
        on_desktop.push_back(item.path().filename().string());
    // The output is the only entry in the folder, so a temporary or backup file left behind would
    // fail here.
    EXPECT_EQ(on_desktop, std::vector<std::string>{output.filename().string()});

    std::filesystem::remove(output); // and where there was nothing, nothing stays
    // The failed merge kept the list, so this click tries the same two files again, now with no
    // earlier output to put back.
    window.click();
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(std::filesystem::is_empty(desktop));
}

TEST(MergeCommand, the_cursor_is_busy_while_merging_and_restored_after_a_failure) {
    MergeWindow window;
    std::optional<Qt::CursorShape> seen;
    // Takes the place of the server registered by the constructor. The factory captures seen by
    // reference, so the merge has to run while this test's locals exist.
    hapchigi::com::register_class(u"PowerPoint.Application", CLSID{0xC0, 0, 0, {2}}, [&seen] {
        return static_cast<IUnknown*>(new CursorProbe(seen));
    });
    // The file need not exist: the probe fails at Visible, before the merger opens anything, and
    // the message checked last shows that nothing failed earlier.
    window.drop({"/d/a.pptx"});
    window.click();
    EXPECT_EQ(seen, Qt::WaitCursor);
    // Null means that no override cursor is left, so the busy cursor was undone although the merge
    // ended in an error.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(window.boxes.boxes().size(), 1u);
    EXPECT_EQ(window.boxes.boxes()[0].text, u"probe stops here");
}

} // namespace

namespace {

// What stands at the output path is the user's: replacing it is asked first, "아니오" being
// what Enter and closing the box choose.
TEST(MergeCommand, an_existing_output_is_replaced_only_when_the_user_says_yes) {
    // The first two rows expect the same outcome by different ways: with no answer queued the box
    // takes its default, which must be no.
    const struct {
        std::optional<BoxAnswer> answer; // none: the default
        bool replaced;
    } cases[] = {{std::nullopt, false}, {BoxAnswer::no, false}, {BoxAnswer::yes, true}};
    for (const auto& c : cases) {
        MergeWindow window;
        window.drop({window.deck("a", "a"), window.deck("b", "b")});
        const std::filesystem::path output = UnicodeString(window.default_output()).utf8();
        // Placed at the path the window proposes, so the click meets an existing file without any
        // typing.
        std::ofstream(output) << "the user's own file";
        const auto before = hapchigi::testing::FileSnapshot(output);
        if (c.answer)
            window.boxes.answer(*c.answer);
        window.click();
        // The question must exist before element 0 is used; how many boxes follow depends on the
        // answer.
        ASSERT_GE(window.boxes.boxes().size(), 1u);
        const MessageBox& question = window.boxes.boxes()[0];
        EXPECT_EQ(question.buttons, BoxButtons::yes_no);
        EXPECT_EQ(question.default_answer, BoxAnswer::no);
        EXPECT_NE(question.text.Pos(window.default_output()), 0) << question.text;
        EXPECT_NE(question.text.Pos(u"이미 있습니다"), 0) << question.text;
        if (c.replaced) {
            EXPECT_EQ(window.boxes.boxes().back().text, done);
            EXPECT_EQ(hapchigi::testing::PackageProbe(output).slide_texts,
                      (std::vector<std::string>{"a", "b"}));
        } else {
            EXPECT_EQ(window.boxes.boxes().size(), 1u) << "nothing more happened";
            EXPECT_TRUE(hapchigi::testing::FileSnapshot(output) == before);
            EXPECT_EQ(window.entries().size(), 2u) << "the list stays";
        }
    }
}

TEST(MergeCommand, the_end_message_says_when_macros_were_left_out) {
    const struct {
        // The first input is a .pptm with macros in both cases, so only the extension of the
        // output decides. A .pptx cannot hold macros and the message must say so; a .pptm can.
        const char* output;
        bool left_out;
    } cases[] = {{"merged.pptx", true}, {"merged.pptm", false}};
    for (const auto& c : cases) {
        MergeWindow window;
        const auto first = window.scratch / "macros.pptm";
        hapchigi::testing::write_deck(first, {.slides = {{.text = "a"}}, .macros = true});
        window.drop({first.string(), window.deck("b", "b")});
        window.form->Edit1->Text = UnicodeString((window.scratch / c.output).string());
        window.click();
        // Neither output exists beforehand, so no question comes first and the end message is the
        // only box.
        ASSERT_EQ(window.boxes.boxes().size(), 1u);
        const UnicodeString text = window.boxes.boxes()[0].text;
        // Position 1 is the start of the text, so the note about macros may only follow the usual
        // completion message.
        EXPECT_EQ(text.Pos(done), 1) << text;
        EXPECT_EQ(text.Pos(u"매크로가 있었다면 빠졌습니다") != 0, c.left_out)
            << c.output << ": " << text;
    }
}

TEST(MergeCommand, focus_returns_to_the_button_after_a_merge) {
    MergeWindow window;
    window.drop({window.deck("a", "a")});
    // Qt reports a focus widget only for the active window, so the window is made active before
    // focus is set or read.
    QApplication::setActiveWindow(window.form->widget());
    // Focus starts on the list, so the button does not already have it before the merge.
    window.form->ListBox1->SetFocus();
    window.click();
    ASSERT_EQ(window.boxes.boxes().back().text, done);
    EXPECT_EQ(QApplication::focusWidget(), window.form->Button1->widget());
}

} // namespace
