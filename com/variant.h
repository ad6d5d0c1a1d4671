#pragma once

#include "com/types.h"

struct IUnknown;
struct IDispatch;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_TYPEMASK = 0x0FFF,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONG lVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        LONG* plVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns (its string, its interface reference) and leaves it
// VT_EMPTY. By-reference variants own nothing.
HRESULT VariantClear(VARIANT* v);
// Clears dest, then makes it an independent copy of source: strings are duplicated,
// interfaces AddRef'ed, by-reference pointers copied as pointers.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);
