/*
 * Gives the COM layer fixed-width scalar types, so its structures and signatures don't depend on
 * the platform's own integer sizes.
 */
#pragma once

#include <cstdint>

// The scalar vocabulary of COM, with the widths it has on Windows.
using HRESULT = std::int32_t;
using SCODE = HRESULT;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using USHORT = std::uint16_t;
using UINT = unsigned int;
using LCID = DWORD;
using DISPID = LONG;
using MEMBERID = DISPID;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// All bits set, so a bitwise NOT turns it into VARIANT_FALSE; 1 would become -2, which still
// counts as true.
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr bool SUCCEEDED(HRESULT hr) {
    // The sign bit alone decides: S_FALSE, 1, is a success, and 0x80004005 is negative as an
    // HRESULT.
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
