#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

namespace hapchigi::automation {

enum class Activity { opening, inserting, saving };

// A window of the server's own that shows a caller, who made the server visible, how far
// its work has come. Reports arrive on whatever thread runs the server's calls; the window
// closes when the view is destroyed.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                        std::size_t total) = 0;
};

using ProgressViewFactory = std::function<std::unique_ptr<ProgressView>()>;

// A program with windows installs one; without it, Visible shows nothing. The engine itself
// has no windows, so the command line links none.
void set_progress_view_factory(ProgressViewFactory factory);

// The view of one application object: there while it is visible, until it quits or goes.
class ProgressDisplay {
public:
    void set_visible(bool visible);
    bool visible() const noexcept { return view_ != nullptr; }
    void report(Activity activity, const std::filesystem::path& file, std::size_t done,
                std::size_t total) const;

private:
    std::unique_ptr<ProgressView> view_;
};

} // namespace hapchigi::automation
