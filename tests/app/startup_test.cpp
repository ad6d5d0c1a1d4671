/*
 * Runs the program's own WinMain with a start-up step that throws, and checks that it returns 0
 * after showing exactly one error box. The step is handed over through a TInitialization, and
 * MessageBoxCapture records the box in place of a user seeing it.
 */
#include <functional>
#include <gtest/gtest.h>

#include "shell/Windows.h"
#include "vcl/Forms.h"
#include "vcl/message_box.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

namespace {

using hapchigi::vcl::BoxIcon;
using hapchigi::vcl::MessageBox;

TEST(StartUp, a_failure_before_the_loop_is_shown_and_the_program_ends_with_zero) {
    const struct {
        const char* what;
        std::function<void()> failure;
        const char16_t* shown;
    } cases[] = {
        {"an Exception", [] { throw Exception(u"초기화 실패"); }, u"초기화 실패"},
        {"a derived Exception", [] { throw EListError(3); }, u"List index out of bounds (3)"},
        {"anything else", [] { throw 42; }, u""},
        {"a standard exception", [] { throw std::runtime_error("not an Exception"); }, u""},
    };
    for (const auto& c : cases) {
        // Built before WinMain is called and destroyed with the iteration, so that a call meets
        // only its own case's failure.
        const TInitialization failing_step(c.failure, nullptr);
        hapchigi::vcl::MessageBoxCapture boxes;
        char no_arguments[] = "";
        EXPECT_EQ(WinMain(nullptr, nullptr, no_arguments, 10), 0) << c.what;
        EXPECT_EQ(boxes.boxes(), (std::vector<MessageBox>{{u"hapchigi", c.shown, BoxIcon::error}}))
            << c.what;
    }
}

} // namespace
