#include "vcl/server_call.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hapchigi::vcl {
namespace {

using namespace std::chrono_literals;

// A server call that takes `time`, noting that it ran and whether another ran beside it.
struct Busy {
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::string> order;

    std::function<void()> call(std::string name, std::chrono::milliseconds time) {
        return [this, name, time] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            std::this_thread::sleep_for(time);
            order.push_back(name);
            running.fetch_sub(1);
        };
    }
};

TEST(ServerCall, the_callers_events_go_on_while_a_long_call_runs) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    Busy busy;
    call_server(busy.call("long", 300ms));
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(busy.order, std::vector<std::string>{"long"});
}

// A call made from the caller's events while it waits for another (a timer's, say) runs after
// that one, never beside it, and the events go on while it waits its turn.
TEST(ServerCall, a_call_made_while_another_waits_runs_after_it) {
    Busy busy;
    int ticks_while_nested = 0;
    bool nested_returned = false;
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    QTimer::singleShot(20, [&] {
        int before = ticks;
        call_server(busy.call("nested", 10ms));
        ticks_while_nested = ticks - before;
        nested_returned = true;
    });
    call_server(busy.call("outer", 300ms));
    EXPECT_TRUE(nested_returned);
    EXPECT_FALSE(busy.overlapped);
    EXPECT_EQ(busy.order, (std::vector<std::string>{"outer", "nested"}));
    EXPECT_GT(ticks_while_nested, 10) << "the events went on while the nested call waited";
}

TEST(ServerCall, what_a_call_throws_reaches_its_caller) {
    for (auto time : {0ms, 50ms}) { // answered at once, and after waiting in an event loop
        try {
            call_server([time] {
                std::this_thread::sleep_for(time);
                throw std::runtime_error("refused");
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "refused");
        }
    }
    Busy busy;
    call_server(busy.call("after", 0ms));
    EXPECT_EQ(busy.order, std::vector<std::string>{"after"}) << "calls go on after a failure";
}

} // namespace
} // namespace hapchigi::vcl
