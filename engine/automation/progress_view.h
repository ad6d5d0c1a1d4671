#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>

#include "com/owned_variant.h"

namespace hapchigi::automation {

enum class Activity { opening, inserting, saving, converting };

// A window of the server's own that shows a caller, who made the server visible, how far
// its work has come, and lets the user cancel it. Reports arrive on whatever thread runs the
// server's calls; a total of 0 means not known (LibreOffice converting, say). The window
// closes when the view is destroyed.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                        std::size_t total) = 0;
};

// Makes a view whose cancel button (and close box) calls `cancel`, from the view's thread.
using ProgressViewFactory =
    std::function<std::unique_ptr<ProgressView>(std::function<void()> cancel)>;

// A program with windows installs one; without it, Visible shows nothing. The engine itself
// has no windows, so the command line links none.
void set_progress_view_factory(ProgressViewFactory factory);

// The view of one application object, there while it is visible, until it quits or goes; and
// the user's cancel, which ends the call under way and refuses every later one.
class ProgressDisplay {
public:
    void set_visible(bool visible);
    bool visible() const noexcept { return view_ != nullptr; }
    // Throws the cancel once the user has cancelled, so that work stops where it reports.
    void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                std::size_t total) const;

    // Runs one call of the caller's on `file`. Once the user has cancelled, the call is
    // refused, and a call under way fails (LibreOffice stopped at once) with E_ABORT.
    com::OwnedVariant call(const std::filesystem::path& file,
                           const std::function<com::OwnedVariant()>& work);

private:
    std::unique_ptr<ProgressView> view_;
    std::stop_source stop_;
};

} // namespace hapchigi::automation
