/*
 * Presents files copied to the clipboard as the same DropFiles a drop yields, so DragQueryFileW
 * reads both. Opening takes a snapshot into one process-wide slot, GetClipboardData lends a
 * pointer into it, and closing frees it. IsClipboardFormatAvailable looks at the live clipboard
 * instead and needs no opening.
 */
#include "shell/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

#include "shell/ShellAPI.h"
#include "shell/drop_files.h"

namespace {

// The files on the clipboard while it is open; none when it holds no local files.
std::unique_ptr<DropFiles>& held_files() {
    static std::unique_ptr<DropFiles> files;
    return files;
}

} // namespace

BOOL OpenClipboard(HWND) {
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return FALSE;
    // Clearing first keeps an earlier snapshot from being read again when the clipboard now holds
    // no local files.
    held_files().reset();
    if (const QMimeData* data = clipboard->mimeData()) {
        auto names = hapchigi::shell::local_files(*data);
        if (!names.empty())
            held_files() = std::make_unique<DropFiles>(DropFiles{std::move(names)});
    }
    return TRUE;
}

BOOL CloseClipboard() {
    held_files().reset();
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_HDROP)
        return FALSE;
    const auto* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && !hapchigi::shell::local_files(*data).empty();
}

HANDLE GetClipboardData(UINT uFormat) {
    return uFormat == CF_HDROP ? static_cast<HANDLE>(held_files().get()) : nullptr;
}
