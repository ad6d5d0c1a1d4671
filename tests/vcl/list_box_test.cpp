/*
 * Exercises a list box in a real window: hit testing, moving entries and the drag that a left
 * press and enough movement begin. DragBench builds the window and turns each mouse and drag event
 * into a line of text in its log. The drag tests send synthetic presses, moves and releases to the
 * list's client widget, then compare that log or the cursor. Each test, or each case where cases
 * could disturb one another, builds its own bench.
 */
#include <QGuiApplication>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

namespace {

// A window with a list of three entries and, beside it, an edit that takes no drags.
struct DragBench {
    // The handlers are attached before the window is shown, so the log covers the whole life of
    // the window.
    DragBench() {
        form->ClientWidth = 300;
        form->ClientHeight = 200;
        list->SetParent(form.get());
        list->Left = 10;
        list->Top = 10;
        list->Width = 150;
        list->Height = 150;
        // With rows 14 pixels high the entries cover y 0 to 13, 14 to 27 and 28 to 41; the points
        // used in the tests are worked out from this.
        list->ItemHeight = 14;
        list->DragMode = dmAutomatic;
        for (const char16_t* entry : {u"A", u"B", u"C"})
            list->Items->Add(entry);
        edit->SetParent(form.get());
        edit->Left = 180;
        edit->Top = 10;
        edit->Width = 100;
        edit->Height = 21;
        // Buttons are logged as numbers: 0 for left, 1 for right, 2 for middle.
        list->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
            log.push_back("down " + std::to_string(button) + " " + std::to_string(x) + "," +
                          std::to_string(y));
        };
        // States are logged as numbers too: 0 on entering, 2 on moving, 1 on leaving.
        list->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState state,
                                  bool& accept) {
            log.push_back("over " + std::to_string(state) + (source == list ? " from list" : ""));
            accept = true;
        };
        list->OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
            log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) +
                          (source == list ? " from list" : ""));
        };
        form->Show();
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the test runs on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form->widget())) << "the window was never shown";
    }

    QWidget* client() const { return list->client_widget(); }

    // Declared before the controls because their initializers pass form.get() as owner. The form
    // frees both, which is why they are plain pointers.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr, 0);
    TListBox* list = new TListBox(form.get());
    TEdit* edit = new TEdit(form.get());
    std::vector<std::string> log;
};

TEST(ListBox, item_at_pos_scans_the_entry_rectangles) {
    DragBench bench;
    // Measured instead of assumed to be 150, so the edge cases hit the true border: width - 1 is
    // still inside, width is outside.
    const int width = bench.client()->width();
    const struct {
        TPoint point;
        bool existing;
        int expected;
    } cases[] = {
        {{5, 1}, true, 0},          {{5, 13}, true, 0},     {{5, 14}, true, 1},
        {{width - 1, 30}, true, 2}, {{5, 60}, true, -1},    {{5, 60}, false, 3},
        {{-1, 5}, true, -1},        {{width, 5}, true, -1}, {{5, -1}, false, -1},
    };
    // At y 60, below the last row, the answer is -1 when an existing entry is demanded and 3, one
    // past the last index, when not. Above the list it is -1 even then.
    for (const auto& c : cases)
        EXPECT_EQ(bench.list->ItemAtPos(c.point, c.existing), c.expected)
            << c.point.X << "," << c.point.Y << (c.existing ? " existing" : "");
}

TEST(ListBox, move_to_minus_one_appends_and_a_bad_index_is_refused) {
    DragBench bench;
    // The list box takes -1 as the end: A, B, C becomes B, C, A.
    bench.list->Items->Move(0, -1);
    EXPECT_EQ(bench.list->Items->Strings[2], u"A");
    // Both bad indexes are refused before anything is taken out, so the three entries keep the
    // order of the first move.
    EXPECT_THROW(bench.list->Items->Move(-1, 0), EListError);
    EXPECT_THROW(bench.list->Items->Move(3, 0), EListError);
    EXPECT_EQ(bench.list->Items->Count, 3);
    EXPECT_EQ(bench.list->Items->Strings[0], u"B");
}

// A list box whose selected entry is deleted has no entry selected, rather than the one that
// slid into its place; moving the selected entry goes through that delete.
TEST(ListBox, moving_the_selected_entry_leaves_nothing_selected) {
    DragBench bench;
    auto* widget = qobject_cast<QListWidget*>(bench.list->widget());
    ASSERT_TRUE(widget);
    // 2 * 14 + 7 = 35 is the middle of the third row, the entry C.
    QTest::mouseClick(bench.client(), Qt::LeftButton, {}, QPoint(20, 2 * 14 + 7));
    ASSERT_EQ(widget->selectedItems().size(), 1);
    ASSERT_EQ(widget->selectedItems().front()->text(), "C");
    bench.list->Items->Move(2, 0);
    EXPECT_EQ(bench.list->Items->Strings[0], u"C");
    EXPECT_TRUE(widget->selectedItems().isEmpty());
}

// The limit is 5 pixels on each axis by itself: (-5, 5) starts nothing although its diagonal is
// about 7, while 6 on one axis is enough.
TEST(AutomaticDrag, starts_only_beyond_the_threshold) {
    const struct {
        QPoint moved;
        bool starts;
    } cases[] = {
        {{5, 0}, false}, {{0, 5}, false}, {{-5, 5}, false}, {{6, 0}, true}, {{0, -6}, true},
    };
    for (const auto& c : cases) {
        DragBench bench;
        const QPoint press(20, 20);
        QTest::mousePress(bench.client(), Qt::LeftButton, {}, press);
        QTest::mouseMove(bench.client(), press + c.moved);
        QTest::mouseRelease(bench.client(), Qt::LeftButton, {}, press + c.moved);
        const bool dropped = !bench.log.empty() && bench.log.back().starts_with("drop");
        EXPECT_EQ(dropped, c.starts) << c.moved.x() << "," << c.moved.y();
        // The press is reported at once, whether or not a drag follows.
        EXPECT_EQ(bench.log.front(), "down 0 20,20");
    }
}

TEST(AutomaticDrag, drops_with_the_release_point_in_client_coordinates) {
    DragBench bench;
    QTest::mousePress(bench.client(), Qt::LeftButton, {}, {20, 5});
    QTest::mouseMove(bench.client(), {20, 20});
    QTest::mouseMove(bench.client(), {22, 33});
    QTest::mouseRelease(bench.client(), Qt::LeftButton, {}, {22, 33});
    // The state for leaving also comes just before a drop, so it does not by itself mean that the
    // drag was abandoned.
    EXPECT_EQ(bench.log, (std::vector<std::string>{"down 0 20,5", "over 0 from list",
                                                   "over 2 from list", "over 2 from list",
                                                   "over 1 from list", "drop 22,33 from list"}));
}

TEST(AutomaticDrag, shows_the_drag_on_the_cursor_and_ends_without_a_drop_elsewhere) {
    DragBench bench;
    QTest::mousePress(bench.client(), Qt::LeftButton, {}, {20, 5});
    QTest::mouseMove(bench.client(), {20, 30});
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
    // The edit covers x 180 to 279 and y 10 to 30 of the form, so (190, 15) lies in it. The point
    // is converted because the events still go to the list's client widget, where the press began.
    const QPoint over_edit = bench.client()->mapFrom(bench.form->widget(), QPoint(190, 15));
    QTest::mouseMove(bench.client(), over_edit);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(bench.client(), Qt::LeftButton, {}, over_edit);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bench.log.back(), "over 1 from list"); // left the list, nothing dropped
}

TEST(AutomaticDrag, other_buttons_raise_mouse_down_and_start_nothing) {
    for (const auto button : {Qt::RightButton, Qt::MiddleButton}) {
        DragBench bench;
        QTest::mousePress(bench.client(), button, {}, {20, 5});
        QTest::mouseMove(bench.client(), {20, 40});
        QTest::mouseRelease(bench.client(), button, {}, {20, 40});
        // Comparing the whole log proves that no drag event followed, though the pointer moved 35
        // pixels, far beyond the threshold.
        EXPECT_EQ(bench.log,
                  std::vector<std::string>{
                      "down " + std::to_string(button == Qt::RightButton ? 1 : 2) + " 20,5"});
    }
}

} // namespace
