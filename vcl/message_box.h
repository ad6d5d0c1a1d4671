#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "vcl/System.h"

namespace hapchigi::vcl {

enum class BoxIcon { information, error, question };
enum class BoxButtons { ok, yes_no };
enum class BoxAnswer { ok, yes, no };

struct MessageBox {
    UnicodeString caption;
    UnicodeString text;
    BoxIcon icon = BoxIcon::information;
    BoxButtons buttons = BoxButtons::ok;
    // What Enter chooses, and what closing the box means.
    BoxAnswer default_answer = BoxAnswer::ok;

    friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

// Every modal box of the program (ShowMessage, MessageDlg, the error display) passes through
// here. The default shows a real modal box; a handler set in its place receives the box
// instead and answers at once, as if the user had pressed that button.
using MessageBoxHandler = std::function<BoxAnswer(const MessageBox&)>;

BoxAnswer show_message_box(const MessageBox& box);
// Returns the handler that was in place.
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

// Records every box shown while it lives, answering each with its default unless told
// otherwise, then puts the previous handler back.
class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<MessageBox>& boxes() const noexcept { return boxes_; }
    // The answer to every question from now on.
    void answer(BoxAnswer answer) { answer_ = answer; }

private:
    std::vector<MessageBox> boxes_;
    std::optional<BoxAnswer> answer_;
    MessageBoxHandler previous_;
};

} // namespace hapchigi::vcl
