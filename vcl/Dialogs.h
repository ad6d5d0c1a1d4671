#pragma once

#include "vcl/System.h"

// A modal box with the text and an OK button, captioned with the application's title.
void ShowMessage(const UnicodeString& Msg);
