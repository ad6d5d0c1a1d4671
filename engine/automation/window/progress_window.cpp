/*
 * Shows progress through a GUI timer that polls one shared, mutex-guarded record. The worker's
 * report() only overwrites that record, so frequent reports queue no events and those between two
 * ticks are replaced by the latest. Making and deleting the widget are posted to the GUI thread,
 * and shared pointers keep the record and the widget's slot alive until those calls have run.
 */
#include "engine/automation/window/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <mutex>

namespace hapchigi::automation {
namespace {

constexpr auto show_after = std::chrono::milliseconds(500);
constexpr auto refresh_every = std::chrono::milliseconds(50);

// What the worker last reported, read by the GUI thread's timer.
struct Report {
    std::mutex mutex;
    Activity activity = Activity::opening;
    std::filesystem::path file;
    std::size_t done = 0;
    std::size_t total = 0;
};

QString describe(Activity activity, const QString& name) {
    switch (activity) {
    case Activity::opening:
        return QStringLiteral("%1 여는 중…").arg(name);
    case Activity::inserting:
        return QStringLiteral("%1 넣는 중…").arg(name);
    case Activity::saving:
        break;
    }
    return QStringLiteral("%1 저장하는 중…").arg(name);
}

class ProgressWidget : public QWidget {
public:
    explicit ProgressWidget(std::shared_ptr<Report> report)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
          report_(std::move(report)) {
        setObjectName(kProgressWindowName);
        setWindowTitle(QStringLiteral("파워포인트 합치는 중"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        file_ = new QLabel;
        // Keeps a file name that looks like markup from being rendered as rich text.
        file_->setTextFormat(Qt::PlainText);
        bar_ = new QProgressBar;
        bar_->setTextVisible(false);
        count_ = new QLabel;
        count_->setAlignment(Qt::AlignRight);
        layout->addWidget(file_);
        layout->addWidget(bar_);
        layout->addWidget(count_);
        // Fixed, so a long file name cannot widen the window; the tooltip holds the full path.
        setFixedSize(360, sizeHint().height());
        connect(&timer_, &QTimer::timeout, this, &ProgressWidget::refresh);
        timer_.start(refresh_every);
        started_ = std::chrono::steady_clock::now();
    }

private:
    void refresh() {
        // Counted from the widget's construction, not from the first report.
        if (std::chrono::steady_clock::now() - started_ < show_after)
            return;
        // Makes activity, file and counts come from one report; a worker calling report() waits
        // meanwhile.
        std::lock_guard lock(report_->mutex);
        const QString name = QString::fromStdString(report_->file.filename().string());
        file_->setText(describe(report_->activity, name));
        file_->setToolTip(QString::fromStdString(report_->file.string()));
        // Qt draws a busy bar for the range 0 to 0, so a total of 0 becomes 1 and the bar stays
        // empty.
        bar_->setRange(0, static_cast<int>(std::max<std::size_t>(report_->total, 1)));
        bar_->setValue(static_cast<int>(report_->done));
        count_->setText(QStringLiteral("%1 / %2").arg(report_->done).arg(report_->total));
        if (!isVisible())
            show_over_caller();
    }

    // Over the caller's window, where the user is looking.
    void show_over_caller() {
        // A caller frame 1000 wide at x 100 has its centre at 599; less this widget's 179, the
        // left edge lands at 420.
        if (const QWidget* caller = QApplication::activeWindow())
            move(caller->frameGeometry().center() - rect().center());
        show();
    }

    std::shared_ptr<Report> report_;
    QLabel* file_;
    QProgressBar* bar_;
    QLabel* count_;
    QTimer timer_;
    std::chrono::steady_clock::time_point started_;
};

// Every widget call is posted to the GUI thread, in order, so the window is made before it
// is fed and goes only after its last report.
class ProgressWindow : public ProgressView {
public:
    ProgressWindow() {
        // Captures the shared pointers, not this, as the object may be gone when the call runs.
        on_gui_thread(
            [report = report_, widget = widget_] { *widget = new ProgressWidget(report); });
    }
    ~ProgressWindow() override {
        // The pointer is read when the call runs, not when it is posted: by then the earlier call
        // has filled it.
        on_gui_thread([widget = widget_] { delete widget->data(); });
    }

    void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                std::size_t total) override {
        std::lock_guard lock(report_->mutex);
        report_->activity = activity;
        report_->file = file;
        report_->done = done;
        report_->total = total;
    }

private:
    template <class Call> static void on_gui_thread(Call call) {
        // Without an application the call is dropped and reports only reach the record.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    }

    std::shared_ptr<Report> report_ = std::make_shared<Report>();
    std::shared_ptr<QPointer<ProgressWidget>> widget_ =
        std::make_shared<QPointer<ProgressWidget>>();
};

} // namespace

std::unique_ptr<ProgressView> make_progress_window() {
    return std::make_unique<ProgressWindow>();
}

} // namespace hapchigi::automation
