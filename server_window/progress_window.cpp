/*
 * Shows the progress of work reported through a ProgressView and passes on the user's wish to stop
 * it. A call to report() only stores values under a mutex; a timer in the widget reads them on the
 * GUI thread, so reports that come faster than it ticks are overwritten, not queued. The widget is
 * created and deleted by calls queued to that thread, and neither end of the view's life waits for
 * them. Cancelling runs the given callback once, and the window then stays until the view is
 * destroyed.
 */
#include "server_window/progress_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <mutex>

#include "i18n/messages.h"

namespace hapchigi::server_window {
namespace {

using automation::Activity;

// Counted from the making of the widget. Work that ends sooner deletes the widget before it was
// ever shown, so short jobs do not flash a window.
constexpr auto show_after = std::chrono::milliseconds(500);
constexpr auto refresh_every = std::chrono::milliseconds(50);

// What the worker last reported, read by the GUI thread's timer.
struct Report {
    // Guards the fields below, which are written by report() and read by refresh() on another
    // thread.
    std::mutex mutex;
    Activity activity = Activity::opening;
    std::filesystem::path file;
    std::size_t done = 0;
    std::size_t total = 0;
};

QString translated(const char* message, const std::vector<std::string>& values = {}) {
    return QString::fromStdString(i18n::translate(message, values));
}

QString describe(Activity activity, const std::string& name) {
    switch (activity) {
    case Activity::opening:
        return translated("Opening %1$s...", {name});
    case Activity::inserting:
        return translated("Inserting %1$s...", {name});
    case Activity::converting:
        return translated("Converting %1$s with LibreOffice...", {name});
    case Activity::saving:
        break;
    }
    return translated("Saving %1$s...", {name});
}

class ProgressWidget : public QWidget {
public:
    ProgressWidget(std::shared_ptr<Report> report, std::function<void()> cancel)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
          report_(std::move(report)), cancel_(std::move(cancel)) {
        setObjectName(kProgressWindowName);
        setWindowTitle(translated("Merging presentations"));
        setAccessibleName(windowTitle());
        // The layout belongs to the widget, and what is added to it becomes the widget's child, so
        // the raw pointers below need no delete.
        auto* layout = new QVBoxLayout(this);
        file_ = new QLabel;
        // A file name may contain characters that look like markup; it is shown as written.
        file_->setTextFormat(Qt::PlainText);
        bar_ = new QProgressBar;
        bar_->setTextVisible(false);
        bar_->setAccessibleName(translated("Progress"));
        count_ = new QLabel;
        count_->setAlignment(Qt::AlignRight);
        cancel_button_ = new QPushButton(translated("Cancel"));
        // Outside a QDialog this is off by default, and Enter would then not press the focused
        // button.
        cancel_button_->setAutoDefault(true);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_button_);
        layout->addWidget(file_);
        layout->addWidget(bar_);
        layout->addWidget(count_);
        layout->addLayout(buttons);
        // Fixed once the contents are in place, so that file names of differing length do not
        // resize the window.
        setFixedSize(360, sizeHint().height());
        connect(cancel_button_, &QPushButton::clicked, this, &ProgressWidget::cancel);
        connect(&timer_, &QTimer::timeout, this, &ProgressWidget::refresh);
        timer_.start(refresh_every);
        started_ = std::chrono::steady_clock::now();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The window goes when the work has stopped; closing it asks for that.
        event->ignore();
        cancel();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape)
            cancel();
        else
            QWidget::keyPressEvent(event);
    }

private:
    void cancel() {
        if (cancelled_)
            return;
        // Set before the callback runs, so the button, Escape and closing together call it once at
        // most. It also stops refresh() from writing over the "Cancelling..." text.
        cancelled_ = true;
        cancel_button_->setEnabled(false);
        file_->setText(translated("Cancelling..."));
        // A range of 0 to 0 turns the bar into a busy indicator, as it is unknown how long
        // stopping will take.
        bar_->setRange(0, 0);
        count_->clear();
        cancel_();
    }

    void refresh() {
        if (cancelled_ || std::chrono::steady_clock::now() - started_ < show_after)
            return;
        // Held across the reads so that file, step and total come from the same report.
        std::lock_guard lock(report_->mutex);
        file_->setText(describe(report_->activity, report_->file.filename().string()));
        file_->setToolTip(QString::fromStdString(report_->file.string()));
        // Busy while the total is not known.
        bar_->setRange(0, static_cast<int>(report_->total));
        bar_->setValue(static_cast<int>(report_->done));
        // Three steps of twelve read "3 / 12"; with no total the label is left blank.
        count_->setText(report_->total == 0
                            ? QString()
                            : QStringLiteral("%1 / %2").arg(report_->done).arg(report_->total));
        if (!isVisible())
            show_over_caller();
    }

    // Over the caller's window, where the user is looking, and with the focus, so that it is
    // announced and its button answers the keyboard.
    void show_over_caller() {
        // Asked before show(), while this window cannot be the active one. A caller centred on
        // (800, 600) and a window of 360 by 150, whose own centre is (179, 74), give the position
        // (621, 526). With no active window in this application, the placing is left to the
        // system.
        if (const QWidget* caller = QApplication::activeWindow())
            move(caller->frameGeometry().center() - rect().center());
        show();
        raise();
        activateWindow();
        cancel_button_->setFocus(Qt::ActiveWindowFocusReason);
    }

    std::shared_ptr<Report> report_;
    std::function<void()> cancel_;
    QLabel* file_;
    QProgressBar* bar_;
    QLabel* count_;
    QPushButton* cancel_button_;
    QTimer timer_;
    std::chrono::steady_clock::time_point started_;
    bool cancelled_ = false;
};

// Every widget call is posted to the GUI thread, in order, so the window is made before it
// is fed and goes only after its last report.
class ProgressWindow : public automation::ProgressView {
public:
    explicit ProgressWindow(std::function<void()> cancel) {
        // Captures shared copies and not `this`, because the call may run after the view has been
        // destroyed.
        on_gui_thread([report = report_, widget = widget_, cancel = std::move(cancel)] {
            *widget = new ProgressWidget(report, cancel);
        });
    }
    ~ProgressWindow() override {
        // Queued behind the creation, so it finds the widget even when the view lived very
        // briefly; a null pointer makes the delete do nothing.
        on_gui_thread([widget = widget_] { delete widget->data(); });
    }

    void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                std::size_t total) override {
        std::lock_guard lock(report_->mutex);
        report_->activity = activity;
        if (!file.empty()) // a step of the last file named goes on with it
            report_->file = file;
        report_->done = done;
        report_->total = total;
    }

private:
    template <class Call> static void on_gui_thread(Call call) {
        // Without an application object the call is dropped: no window appears, and report() still
        // just stores its values.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    }

    std::shared_ptr<Report> report_ = std::make_shared<Report>();
    // The shared holder lets the creating call hand the widget to the deleting one; the QPointer
    // in it turns null if the widget is destroyed some other way first.
    std::shared_ptr<QPointer<ProgressWidget>> widget_ =
        std::make_shared<QPointer<ProgressWidget>>();
};

} // namespace

// The callback is run on the GUI thread while the work may still be going on, so it has to be
// callable from there and quick to return.
std::unique_ptr<automation::ProgressView> make_progress_window(std::function<void()> cancel) {
    return std::make_unique<ProgressWindow>(std::move(cancel));
}

} // namespace hapchigi::server_window
