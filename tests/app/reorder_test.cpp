/*
 * Drags entries of the form's list box with synthetic Qt mouse events, then checks the resulting
 * order and the line drawn during the drag. Points come from row(), which turns an entry's index
 * into list coordinates, and the entries are lettered files put in through window.drop(). The
 * table of gestures runs through perform(); the other two tests send their own events because they
 * must act or take a picture between press and release.
 */
#include <gtest/gtest.h>

#include "app_window.h"
#include "vcl/message_box.h"

namespace {

using Entries = std::vector<UnicodeString>;

constexpr int row_height = 14;

// The default dy of 7 is the middle of a row: row(1) is at y 21, within 14 to 27. With five
// entries, which end at y 70, row(8) at y 119 lies below them.
QPoint row(int index, int dy = 7) {
    return {60, index * row_height + dy};
}

struct Gesture {
    Qt::MouseButton button = Qt::LeftButton;
    QPoint press;
    std::vector<QPoint> path; // the pointer's way, the last point is the release
};

// Presses, moves and releases on the real list box, as a hand on the mouse does.
void perform(const AppWindow& window, const Gesture& gesture) {
    QWidget* list = window.form->ListBox1->client_widget();
    QTest::mousePress(list, gesture.button, {}, gesture.press);
    for (const QPoint& point : gesture.path)
        QTest::mouseMove(list, point);
    // Uses the last point of the path, so a gesture needs at least one.
    QTest::mouseRelease(list, gesture.button, {}, gesture.path.back());
}

AppWindow& with_entries(AppWindow& window, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const auto& name : names)
        paths.push_back("/d/" + name + ".pptx");
    window.drop(paths);
    return window;
}

Entries entries(const std::vector<std::string>& names) {
    Entries out;
    for (const auto& name : names)
        out.push_back(UnicodeString("/d/" + name + ".pptx"));
    return out;
}

// The dragged entry takes the index of the one it is released on, counted before the move: B goes
// from 1 to D's 3, which gives A C D B E. The threshold case goes from y 25 to y 30, into the next
// row but only 5 pixels away, and moves nothing.
TEST(Reorder, dragging_an_entry_moves_it_as_the_list_counts_before_the_move) {
    const std::vector<std::string> five{"A", "B", "C", "D", "E"};
    const struct {
        const char* what;
        std::vector<std::string> start;
        Gesture gesture;
        std::vector<std::string> expected;
    } cases[] = {
        {"B onto D", five, {Qt::LeftButton, row(1), {row(2), row(3)}}, {"A", "C", "D", "B", "E"}},
        {"D onto B", five, {Qt::LeftButton, row(3), {row(2), row(1)}}, {"A", "D", "B", "C", "E"}},
        {"B below E", five, {Qt::LeftButton, row(1), {row(4), row(8)}}, {"A", "C", "D", "E", "B"}},
        {"B onto itself", five, {Qt::LeftButton, row(1, 2), {row(2), row(1, 12)}}, five},
        {"from below the last entry onto B",
         five,
         {Qt::LeftButton, row(8), {row(4), row(1)}},
         five},
        {"from below the last entry to below it", five, {Qt::LeftButton, row(8), {row(9)}}, five},
        {"within the threshold onto the next entry",
         five,
         {Qt::LeftButton, row(1, 11), {row(2, 2)}},
         five},
        {"the single entry below itself", {"A"}, {Qt::LeftButton, row(0), {row(3), row(8)}}, {"A"}},
        {"released outside the list", five, {Qt::LeftButton, row(1), {row(3), {60, 300}}}, five},
        {"with the right button", five, {Qt::RightButton, row(1), {row(3)}}, five},
        {"with the middle button", five, {Qt::MiddleButton, row(1), {row(3)}}, five},
    };
    for (const auto& c : cases) {
        AppWindow window;
        with_entries(window, c.start);
        hapchigi::vcl::MessageBoxCapture boxes;
        perform(window, c.gesture);
        EXPECT_EQ(window.entries(), entries(c.expected)) << c.what;
        EXPECT_TRUE(boxes.boxes().empty()) << c.what;
        EXPECT_EQ(window.form->DragStartPoint, TPoint(c.gesture.press.x(), c.gesture.press.y()))
            << c.what;
    }
}

// F arrives while B is held. The move still goes from index 1 to 3, and F stays last.
TEST(Reorder, a_file_drop_during_a_drag_still_appends) {
    AppWindow window;
    with_entries(window, {"A", "B", "C", "D", "E"});
    QWidget* list = window.form->ListBox1->client_widget();
    QTest::mousePress(list, Qt::LeftButton, {}, row(1));
    QTest::mouseMove(list, row(2));
    window.drop({"/d/F.pptx"});
    QTest::mouseMove(list, row(3));
    QTest::mouseRelease(list, Qt::LeftButton, {}, row(3));
    EXPECT_EQ(window.entries(), entries({"A", "C", "D", "B", "E", "F"}));
}

// While an entry is dragged, a line marks where it will land: under the entry it is over when
// dragged down, above it when dragged up, under the last one below the entries; none over
// the entry itself, and none once the drag has ended.
TEST(Reorder, a_line_shows_where_the_dragged_entry_will_land) {
    // D fills y 42 to 55, so the line under it is at 4 * 14 - 1 = 55; the line above B is at B's
    // first pixel row, 14.
    const struct {
        const char* what;
        int from;
        QPoint over;
        int line_y; // -1: no line
    } cases[] = {
        {"B down over D", 1, row(3), 4 * row_height - 1},
        {"D up over B", 3, row(1), 1 * row_height},
        {"B below E", 1, {60, 200}, 5 * row_height - 1},
        {"B over itself", 1, row(1), -1},
    };
    for (const auto& c : cases) {
        AppWindow window;
        with_entries(window, {"A", "B", "C", "D", "E"});
        QWidget* list = window.form->ListBox1->client_widget();
        const QImage before = list->grab().toImage();
        QTest::mousePress(list, Qt::LeftButton, {}, row(c.from));
        // Moves ten pixels first so that the drag is under way before the tested point. For B over
        // itself that point is the press point, which alone would be no movement.
        QTest::mouseMove(list, row(c.from, 7 + 10));
        QTest::mouseMove(list, c.over);
        const QImage during = list->grab().toImage();
        QTest::mouseRelease(list, Qt::LeftButton, {}, c.over);
        // Samples the column at x 300, well to the right of the pointer's x of 60. A y outside the
        // image counts as not dark, so -1 can be passed for the case without a line.
        const auto dark_at = [](const QImage& image, int y) {
            return y >= 0 && y < image.height() && image.pixelColor(300, y).lightness() < 100;
        };
        if (c.line_y < 0) {
            for (int y = 0; y < during.height(); ++y)
                EXPECT_FALSE(dark_at(during, y)) << c.what << " at " << y;
        } else {
            EXPECT_TRUE(dark_at(during, c.line_y)) << c.what;
            EXPECT_FALSE(dark_at(before, c.line_y)) << c.what;
        }
        EXPECT_FALSE(dark_at(list->grab().toImage(), c.line_y))
            << c.what << ": gone after the drop";
    }
}

} // namespace
