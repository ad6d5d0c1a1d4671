#pragma once

#include <functional>
#include <vector>

#include "vcl/System.h"

namespace hapchigi::vcl {

enum class BoxIcon { information, error };

struct MessageBox {
    UnicodeString caption;
    UnicodeString text;
    BoxIcon icon = BoxIcon::information;

    friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

// Every modal box of the program (ShowMessage, the error display) passes through here.
// The default shows a real modal box; a handler set in its place receives the box
// instead and returns at once, as if the user had pressed OK.
using MessageBoxHandler = std::function<void(const MessageBox&)>;

void show_message_box(const MessageBox& box);
// Returns the handler that was in place.
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

// Records every box shown while it lives, then puts the previous handler back.
class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<MessageBox>& boxes() const noexcept { return boxes_; }

private:
    std::vector<MessageBox> boxes_;
    MessageBoxHandler previous_;
};

} // namespace hapchigi::vcl
