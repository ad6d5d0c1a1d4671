#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "i18n/messages.h"
#include "vcl/System.h"

// The window's texts beyond those of its design, from the program's message catalogue: in
// Korean, as the program makes its messages come. "%1$s" and on take the values in order.
inline UnicodeString LoadMsg(const char* Ident, std::initializer_list<UnicodeString> Values = {}) {
    std::vector<std::string> texts;
    for (const auto& value : Values)
        texts.push_back(value.utf8());
    return UnicodeString(hapchigi::i18n::translate(Ident, texts));
}
