/*
 * Slows down the slide insertions of the real server and merges through the main window, to see
 * how the program behaves while a call is busy. LongMergeWindow registers a factory that wraps the
 * automation object in a WaitingServer, which passes calls on and wraps the objects they return.
 * The click on the merge button comes back only when the merge is over, so whatever must happen
 * meanwhile is put on timers before the click. Those timers store what they see in locals, and the
 * expectations read them afterwards.
 */
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unordered_map>

#include "app_window.h"
#include "com/com_ptr.h"
#include "com/registry.h"
#include "deck_builder.h"
#include "engine/automation/application.h"
#include "file_snapshot.h"
#include "package_probe.h"
#include "plain_dispatch.h"
#include "server_window/progress_window.h"
#include "tools.h"
#include "vcl/message_box.h"

namespace {

using namespace std::chrono_literals;
using hapchigi::com::ComPtr;
using hapchigi::vcl::MessageBoxCapture;

// The real server, except that every insertion first waits, as a large file or one that
// must be converted keeps a call busy. Objects it hands out wait the same way.
class WaitingServer final : public PlainDispatch {
public:
    WaitingServer(IDispatch* server, std::chrono::milliseconds wait)
        : server_(ComPtr<IDispatch>(server)), wait_(wait) {}
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override {
        // The wrapped server picks the ids, and ids[0] is read only after success. Ids belong to
        // one object, so each wrapper keeps its own names_.
        const HRESULT hr = server_->GetIDsOfNames(riid, names, count, lcid, ids);
        if (SUCCEEDED(hr))
            names_[ids[0]] = names[0];
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, UINT* arg_err) override {
        // An id that was not looked up through this wrapper gives an empty name here, and so no
        // wait.
        if (names_[id] == u"InsertFromFile")
            std::this_thread::sleep_for(wait_);
        const HRESULT hr = server_->Invoke(id, riid, lcid, flags, params, result, excep, arg_err);
        // The caller may pass no result at all, as for a method whose value it ignores.
        if (SUCCEEDED(hr) && result && result->vt == VT_DISPATCH) {
            IDispatch* object = result->pdispVal;
            result->pdispVal = new WaitingServer(object, wait_);
            // The wrapper holds its own reference to the object, so the one the server put into
            // the result is given up here. Without this the object would outlive its wrapper.
            object->Release();
        }
        return hr;
    }

private:
    ComPtr<IDispatch> server_;
    std::chrono::milliseconds wait_;
    std::unordered_map<DISPID, std::u16string> names_;
};

// Searches afresh on each call and returns null when no such window exists, so no pointer is kept
// to a window the merge may already have destroyed.
QWidget* progress_window() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == hapchigi::server_window::kProgressWindowName)
            return widget;
    return nullptr;
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not stop the painting it
        // counts.
        return false;
    }
    int paints = 0;
};

struct LongMergeWindow : AppWindow {
    LongMergeWindow() {
        Application->Initialize(); // the program's messages in Korean, as at its start
        hapchigi::com::reset();
        CoInitialize(nullptr);
        // One insertion takes at least 900 ms, so timers set for 300 and 800 ms before the click
        // fire inside the first one. A shorter wait would let them fire after the merge.
        hapchigi::com::register_class(u"PowerPoint.Application", CLSID{0x51, 0, 0, {4}}, [] {
            auto server = hapchigi::com::make_object<hapchigi::automation::Application>();
            return static_cast<IUnknown*>(new WaitingServer(server.get(), 900ms));
        });
        hapchigi::automation::set_progress_view_factory(
            hapchigi::server_window::make_progress_window);
    }
    ~LongMergeWindow() {
        // The factory and the class registration are global and would otherwise carry over into
        // the next test.
        hapchigi::automation::set_progress_view_factory(nullptr);
        hapchigi::com::reset();
    }

    std::string deck(const std::string& name) const {
        const auto file = scratch / (name + ".pptx");
        hapchigi::testing::write_deck(file, {.slides = {{.text = name}}});
        return file.string();
    }

    hapchigi::testing::ScratchDir scratch;
    MessageBoxCapture boxes;
};

TEST(LongMerge, the_window_paints_shows_progress_and_refuses_input_until_the_merge_ends) {
    LongMergeWindow window;
    window.drop({window.deck("a"), window.deck("b")});
    const auto listed = window.entries();
    // Read before the click, because a finished merge empties Edit1.
    const std::string output = UnicodeString(window.form->Edit1->Text).utf8();

    PaintCounter counter(window.form->widget());
    QTimer repaint;
    // Asks for a repaint every 20 ms; the request becomes a paint event only if events are handled
    // during the server's call. Up to 800 ms that allows about 40 paints, so the limit of 5 leaves
    // room for a slow machine.
    QObject::connect(&repaint, &QTimer::timeout, [&] { window.form->widget()->update(); });
    repaint.start(20);
    // Stays empty if the timer never fires, and an empty optional does not equal false, so the
    // check below cannot pass by accident.
    std::optional<bool> drop_taken;
    std::vector<UnicodeString> after_drop;
    QTimer::singleShot(300ms, [&] {
        drop_taken = window.drop({window.deck("c")});
        after_drop = window.entries();
        QTest::mouseClick(window.form->Button1->widget(), Qt::LeftButton);
    });
    bool progress_shown = false;
    int paints_while_waiting = 0;
    // Late enough for the half second after which the progress window shows, and still within the
    // 900 ms wait.
    QTimer::singleShot(800ms, [&] {
        progress_shown = progress_window() && progress_window()->isVisible();
        paints_while_waiting = counter.paints;
    });
    QTest::mouseClick(window.form->Button1->widget(), Qt::LeftButton);

    EXPECT_GT(paints_while_waiting, 5) << "the window was painted while the server worked";
    EXPECT_TRUE(progress_shown);
    EXPECT_EQ(progress_window(), nullptr) << "the progress window goes with the server";
    EXPECT_EQ(drop_taken, false);
    EXPECT_EQ(after_drop, listed);
    EXPECT_EQ(window.boxes.boxes().size(), 1u) << "a click during the merge started nothing";
    EXPECT_EQ(hapchigi::testing::PackageProbe(output).slide_texts,
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(static_cast<bool>(window.form->Enabled)) << "the window takes input again";
}

TEST(LongMerge, a_quick_merge_shows_no_progress_window) {
    LongMergeWindow window;
    // Registered under the same name after the constructor's server, so this one, which does not
    // wait, is what the merge gets.
    hapchigi::com::register_class(u"PowerPoint.Application", CLSID{0x51, 0, 0, {5}}, [] {
        auto server = hapchigi::com::make_object<hapchigi::automation::Application>();
        return static_cast<IUnknown*>(new WaitingServer(server.get(), 0ms));
    });
    window.drop({window.deck("a"), window.deck("b")});
    bool progress_shown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Keeps a true from any poll, so a window that appeared briefly and closed again still
        // counts.
        progress_shown |= progress_window() && progress_window()->isVisible();
    });
    poll.start(10);
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(window.form->Button1->widget(), Qt::LeftButton);
    // On a machine too loaded to merge two small decks in well under the half second, the
    // window would rightly show; that says nothing about this rule.
    if (std::chrono::steady_clock::now() - start < 400ms) {
        EXPECT_FALSE(progress_shown);
    }
    EXPECT_EQ(progress_window(), nullptr);
}

// The user stops a merge from its progress window, by its button or its close box: the call
// under way ends, the merger stops, the previous output is back and the list stays.
TEST(LongMerge, cancelling_in_the_progress_window_stops_the_merge_and_keeps_the_previous_output) {
    const struct {
        const char* how;
        std::function<void(QWidget*)> cancel;
    } cases[] = {
        {"the button",
         [](QWidget* progress) {
             QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"the close box", [](QWidget* progress) { progress->close(); }},
    };
    for (const auto& c : cases) {
        LongMergeWindow window;
        // Three files mean two insertions; the cancel at 800 ms falls into the first, with another
        // still to come.
        window.drop({window.deck("a"), window.deck("b"), window.deck("c")});
        const std::filesystem::path output = UnicodeString(window.form->Edit1->Text).utf8();
        // With a file already at the output path the window first asks about replacing it. That
        // question is box 0, answered by the yes queued below, and the cancel message is box 1.
        std::ofstream(output) << "the previous result";
        const auto before = hapchigi::testing::FileSnapshot(output);
        window.boxes.answer(hapchigi::vcl::BoxAnswer::yes);
        QString announced_name;
        bool focused = false;
        QTimer::singleShot(800ms, [&] {
            QWidget* progress = progress_window();
            if (!progress)
                return;
            // Name and focus are read before cancelling, since the window goes away with the
            // merge.
            announced_name = progress->accessibleName();
            focused = progress->isActiveWindow() && QApplication::focusWidget() &&
                      progress->isAncestorOf(QApplication::focusWidget());
            c.cancel(progress);
        });
        QTest::mouseClick(window.form->Button1->widget(), Qt::LeftButton);

        EXPECT_EQ(announced_name, "파워포인트 합치는 중") << c.how;
        EXPECT_TRUE(focused) << c.how << ": the progress window takes the focus";
        ASSERT_EQ(window.boxes.boxes().size(), 2u) << c.how;
        // Pos counts from 1 and gives 0 when the text is not found.
        EXPECT_NE(window.boxes.boxes()[1].text.Pos(u"취소했습니다"), 0)
            << c.how << ": " << window.boxes.boxes()[1].text;
        EXPECT_EQ(window.boxes.boxes()[1].icon, hapchigi::vcl::BoxIcon::information);
        EXPECT_TRUE(hapchigi::testing::FileSnapshot(output) == before) << c.how;
        EXPECT_EQ(window.entries().size(), 3u) << c.how;
        EXPECT_EQ(progress_window(), nullptr) << c.how;
    }
}

} // namespace
