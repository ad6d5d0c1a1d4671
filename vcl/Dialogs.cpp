#include "vcl/Dialogs.h"

#include "vcl/Forms.h"
#include "vcl/message_box.h"

void ShowMessage(const UnicodeString& Msg) {
    hapchigi::vcl::show_message_box({Application->Title, Msg, hapchigi::vcl::BoxIcon::information});
}
