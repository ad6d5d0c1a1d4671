/*
 * Turns Qt drags of local files into WM_DROPFILES messages and answers queries about the files
 * they carry. DragAcceptFiles attaches one FileDropTarget to the window as a child object, and its
 * event filter sees the drags of the window and its inner widgets. A drop allocates a DropFiles
 * whose pointer travels as WPARAM; the receiver reads it with DragQueryFileW and must end with
 * DragFinish, which deletes it.
 */
#include "shell/drop_files.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace hapchigi::shell {
namespace {
constexpr char target_name[] = "hapchigi-file-drop-target";
}

std::vector<std::u16string> local_files(const QMimeData& data) {
    std::vector<std::u16string> names;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            names.push_back(url.toLocalFile().toStdU16String());
    return names;
}

FileDropTarget::FileDropTarget(HWND window) : QObject(window), window_(window) {
    setObjectName(target_name);
    // Qt offers a drag to the nearest ancestor that accepts drops, so a control that takes none
    // leads here; the filters are for controls that take their own.
    window_->setAcceptDrops(true);
    watch(window_);
}

FileDropTarget::~FileDropTarget() {
    if (window_)
        window_->setAcceptDrops(false);
}

FileDropTarget* FileDropTarget::of(HWND window) {
    return window->findChild<FileDropTarget*>(target_name, Qt::FindDirectChildrenOnly);
}

// Goes down through child widgets; other child objects, this target among them, get no filter.
void FileDropTarget::watch(QObject* object) {
    if (object == this || !object->isWidgetType())
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        watch(child);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The child may still be under construction, so it is only treated as a QObject here.
        // Returning false lets the parent see the event too.
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData() || local_files(*drag->mimeData()).empty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData())
            return false;
        auto names = local_files(*drop->mimeData());
        if (names.empty())
            return false;
        drop->acceptProposedAction();
        auto* files = new DropFiles{std::move(names)}; // released by DragFinish
        // Sent synchronously, so the receiver has handled the files before the drop event returns.
        SendMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(files), 0);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace hapchigi::shell

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
    if (!hWnd)
        return;
    // The lookup by object name keeps a second TRUE from adding another target, which would send
    // each drop twice.
    auto* target = hapchigi::shell::FileDropTarget::of(hWnd);
    if (fAccept && !target)
        new hapchigi::shell::FileDropTarget(hWnd); // owned by the window
    else if (!fAccept)
        delete target;
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch) {
    if (!hDrop)
        return 0;
    if (iFile == std::numeric_limits<UINT>::max())
        return static_cast<UINT>(hDrop->names.size());
    if (iFile >= hDrop->names.size())
        return 0;
    const std::u16string& name = hDrop->names[iFile];
    if (!lpszFile)
        return static_cast<UINT>(name.size());
    // Without this, cch - 1 would wrap round to a huge count.
    if (cch == 0)
        return 0;
    // With cch 4, a name of 10 units gives 3 units and a NUL, and 3 is returned.
    const auto copied = std::min<std::size_t>(name.size(), cch - 1);
    std::copy_n(name.begin(), copied, lpszFile);
    lpszFile[copied] = u'\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP hDrop) {
    delete hDrop;
}
