#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "shell/ShellAPI.h"

class QMimeData;

struct DropFiles {
    std::vector<std::u16string> names;
};

namespace hapchigi::shell {

// The local paths among the URLs a drag carries, percent escapes decoded, in the
// order given; URLs of any other scheme are left out.
std::vector<std::u16string> local_files(const QMimeData& data);

// Watches a window and every widget inside it, those added later included, so that a
// file drop lands on the window wherever it is released. Drags that carry no local
// files pass on untouched, so a control keeps its own drops of text.
class FileDropTarget : public QObject {
public:
    explicit FileDropTarget(HWND window);
    ~FileDropTarget() override;

    static FileDropTarget* of(HWND window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    HWND window_;
};

} // namespace hapchigi::shell
