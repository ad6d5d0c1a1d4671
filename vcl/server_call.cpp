#include "vcl/server_call.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "vcl/Controls.h"

namespace hapchigi::vcl {
namespace {

// A call shorter than this (a property, a count) is waited for without an event loop: no
// paint falls due in so short a time, and the loop would cost more than the call.
constexpr auto short_call = std::chrono::milliseconds(2);
// Before either side sleeps, it watches for the other's answer this long, giving its core to
// any other thread that wants it meanwhile: most calls answer within a few microseconds, and
// waking a sleeping thread costs more than that here (about 20 µs a round trip on a virtual
// machine), which the window's merge of 200 small decks paid some 800 times. On one core the
// other side cannot answer while this one watches.
constexpr auto spin = std::chrono::microseconds(50);

// Whether `ready` became true within the spin.
template <class Ready> bool spun_until(Ready ready) {
    static const bool other_cores = std::thread::hardware_concurrency() > 1;
    if (!other_cores)
        return ready();
    const auto end = std::chrono::steady_clock::now() + spin;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool is_user_input(const QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// While the caller waits, its own windows take no input, as those of a program blocked in a
// call to another process take none; the server's windows (its progress window, with a button
// to cancel) are not the caller's and take theirs.
class CallerInputRefused : public QObject {
public:
    CallerInputRefused() { QCoreApplication::instance()->installEventFilter(this); }
    ~CallerInputRefused() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!is_user_input(*event))
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && TControl::of(widget) != nullptr;
    }
};

// The one thread the server's calls run on, one call after another, as a server in another
// process serves them; started by the first call and kept, as a thread costs more to start
// than most calls take.
class ServerThread {
public:
    ~ServerThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void call(const std::function<void()>& work) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { serve(); });
        // A call made while the GUI thread waits for another (from a timer, say) waits its
        // turn, in an event loop of its own like any other.
        Job job{&work};
        queue_.push_back(&job);
        queued_.store(true, std::memory_order_relaxed);
        ready_.notify_all();
        lock.unlock();
        spun_until([&] { return job.done.load(std::memory_order_acquire); });
        // Taken again even when the call is seen done: the server lets go of the job only then.
        lock.lock();
        if (!ready_.wait_for(lock, short_call, [&] { return job.done.load(); })) {
            QEventLoop loop;
            job.loop = &loop;
            lock.unlock();
            const CallerInputRefused refused;
            loop.exec();
            lock.lock();
            ready_.wait(lock, [&] { return job.done.load(); });
        }
        if (job.failure)
            std::rethrow_exception(job.failure);
    }

private:
    struct Job {
        const std::function<void()>* work;
        QEventLoop* loop = nullptr; // set once the caller waits in one
        std::atomic<bool> done = false;
        std::exception_ptr failure{};
    };

    void serve() {
        std::unique_lock lock(mutex_);
        while (true) {
            if (queue_.empty() && !stopping_) {
                lock.unlock();
                spun_until([&] { return queued_.load(std::memory_order_relaxed); });
                lock.lock();
            }
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            auto* job = queue_.front();
            queue_.pop_front();
            queued_.store(!queue_.empty(), std::memory_order_relaxed);
            lock.unlock();
            try {
                (*job->work)();
            } catch (...) {
                job->failure = std::current_exception();
            }
            lock.lock();
            job->done.store(true, std::memory_order_release);
            // Queued: quitting before exec() has started still ends the loop.
            if (job->loop)
                QMetaObject::invokeMethod(job->loop, &QEventLoop::quit, Qt::QueuedConnection);
            ready_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job*> queue_;           // calls not yet started, in the order they were made
    std::atomic<bool> queued_ = false; // whether queue_ holds any, for the spin to watch
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace

void call_server(const std::function<void()>& call) {
    const auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        call();
        return;
    }
    static ServerThread server;
    server.call(call);
}

} // namespace hapchigi::vcl
