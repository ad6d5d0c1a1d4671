#pragma once

#include <string>
#include <string_view>

#include "com/types.h"

// BSTRs as OLE Automation lays them out: a byte length just before the first
// character, and a terminating zero after the last. A null BSTR is the empty string.
BSTR SysAllocString(LPCOLESTR text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace hapchigi::com {

BSTR alloc_bstr(std::u16string_view text);
std::u16string_view bstr_view(BSTR text);

std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view utf8);

} // namespace hapchigi::com
