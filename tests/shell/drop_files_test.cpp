/*
 * Drops files on widgets and checks what a window registered with DragAcceptFiles receives: one
 * WM_DROPFILES message per drop, whose handle DragQueryFileW then reads. Window records the names
 * from each message, and DropBench gives it child controls so that drops can land on them as well.
 * The last test skips the events and queries a handle it builds itself.
 */
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "shell/ShellAPI.h"
#include "shell/drop_files.h"
#include "shell/window_message.h"
#include "test_environment.h"

namespace {

using Names = std::vector<std::u16string>;

// A window that reads each drop message the way a program does, length first.
class Window : public QWidget {
public:
    std::vector<Names> drops;

protected:
    bool event(QEvent* event) override {
        if (event->type() != hapchigi::shell::WindowMessageEvent::type())
            return QWidget::event(event);
        auto& message = static_cast<hapchigi::shell::WindowMessageEvent&>(*event);
        EXPECT_EQ(message.message, WM_DROPFILES);
        const auto drop = reinterpret_cast<HDROP>(message.wparam);
        Names names;
        for (UINT i = 0; i < DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); ++i) {
            // A null buffer gets the length without the terminator; the next call adds 1 to make
            // room for it, and it lands on the string's own closing null.
            std::u16string name(DragQueryFileW(drop, i, nullptr, 0), u'\0');
            DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
            names.push_back(name);
        }
        DragFinish(drop);
        drops.push_back(names);
        return true;
    }
};

struct DropBench {
    DropBench() {
        edit->setText("typed");
        DragAcceptFiles(&window, TRUE);
        // Created after DragAcceptFiles, unlike edit and label, to show that drops on children
        // added later reach the window too.
        late = new QLabel(&window);
    }
    // Declared first because the child widgets below take it as parent while being initialized; it
    // also deletes them.
    Window window;
    QLineEdit* edit = new QLineEdit(&window);
    QLabel* label = new QLabel(&window);
    QLabel* late;
};

TEST(FileDrop, reaches_the_window_as_one_message_wherever_it_lands) {
    const QList<QUrl> urls{
        QUrl("file:///tmp/a%20b.pptx"), QUrl("file:///tmp/%ED%95%A9%EC%B9%98%EA%B8%B0.ppt"),
        QUrl("https://example.com/remote.pptx"), QUrl::fromLocalFile("/tmp/100%.pptx")};
    // Four URLs give three names: the web address is left out, percent escapes are decoded once,
    // and the literal % in 100%.pptx survives.
    const Names expected{u"/tmp/a b.pptx", u"/tmp/합치기.ppt", u"/tmp/100%.pptx"};
    DropBench bench;
    for (QWidget* target :
         std::vector<QWidget*>{&bench.window, bench.edit, bench.label, bench.late}) {
        bench.window.drops.clear();
        EXPECT_TRUE(drop_files_on(target, urls)) << target->metaObject()->className();
        EXPECT_EQ(bench.window.drops, std::vector<Names>{expected});
    }
    EXPECT_EQ(bench.edit->text(), "typed");
}

TEST(FileDrop, drags_without_local_files_pass_to_the_control) {
    DropBench bench;
    EXPECT_FALSE(drop_files_on(&bench.window, {QUrl("https://example.com/x.pptx")}));
    QMimeData text;
    text.setText("plain words");
    drop_on(bench.edit, text);
    EXPECT_TRUE(bench.window.drops.empty());
    EXPECT_TRUE(bench.edit->text().contains("plain words"));
}

TEST(FileDrop, can_be_switched_off_again) {
    DropBench bench;
    DragAcceptFiles(&bench.window, FALSE);
    drop_files_on(bench.edit, {QUrl::fromLocalFile("/tmp/a.pptx")});
    drop_files_on(&bench.window, {QUrl::fromLocalFile("/tmp/a.pptx")});
    EXPECT_TRUE(bench.window.drops.empty());
    EXPECT_FALSE(bench.window.acceptDrops());
}

TEST(DragQueryFile, answers_count_length_and_name_never_writing_past_the_buffer) {
    const std::u16string long_name = u"/tmp/" + std::u16string(300, u'긴') + u".pptx";
    // The size counts the terminator: 4 leaves room for /tm and a null, and the answer is 3. A
    // null buffer gets the full length, 10 for /tmp/a.ppt; size 0 with a buffer and index 2, past
    // the end, both give 0.
    const struct {
        UINT index;
        bool with_buffer;
        UINT size;
        UINT expected;
        std::u16string text;
    } cases[] = {
        {0xFFFFFFFF, false, 0, 2, u""},
        {0, false, 0, 10, u""},
        {0, true, 11, 10, u"/tmp/a.ppt"},
        {0, true, 4, 3, u"/tm"},
        {0, true, 0, 0, u""},
        {1, false, 0, static_cast<UINT>(long_name.size()), u""},
        {1, true, static_cast<UINT>(long_name.size() + 1), static_cast<UINT>(long_name.size()),
         long_name},
        {2, false, 0, 0, u""},
    };
    const HDROP drop = new DropFiles{{u"/tmp/a.ppt", long_name}};
    for (const auto& c : cases) {
        // Eight spare characters from the stated size onwards keep their # unless the call writes
        // too far.
        std::u16string buffer(c.size + 8, u'#');
        const UINT answer =
            DragQueryFileW(drop, c.index, c.with_buffer ? buffer.data() : nullptr, c.size);
        EXPECT_EQ(answer, c.expected) << c.index << " " << c.size;
        if (c.with_buffer && c.size > 0) {
            EXPECT_EQ(buffer.substr(0, c.text.size()), c.text);
            EXPECT_EQ(buffer[c.text.size()], u'\0');
            EXPECT_EQ(buffer[c.size], u'#');
        }
    }
    DragFinish(drop);
}

} // namespace
