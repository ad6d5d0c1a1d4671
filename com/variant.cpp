/*
 * Implements the ownership rules of VARIANT on the type tag: VT_BSTR owns a string, VT_DISPATCH
 * and VT_UNKNOWN own a reference. VariantCopy clears its target first, copies the bits, then gives
 * the target a string or reference of its own.
 */
#include "com/variant.h"

#include "com/bstr.h"
#include "com/hresult.h"
#include "com/unknown.h"

void VariantInit(VARIANT* v) {
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->lVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (v == nullptr)
        return E_INVALIDARG;
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (v->punkVal != nullptr)
            v->punkVal->Release();
        break;
    // By-reference types land here, since the whole tag is compared: VT_BYREF | VT_BSTR is 0x4008,
    // not 8.
    default:
        break;
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    // Clearing dest first would otherwise free the very value to be copied.
    if (dest == source)
        return S_OK;
    VariantClear(dest);
    *dest = *source;
    switch (source->vt) {
    case VT_BSTR:
        if (source->bstrVal != nullptr) {
            // Copies by stored length, so embedded null characters survive.
            dest->bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
            if (dest->bstrVal == nullptr) {
                VariantInit(dest);
                return E_OUTOFMEMORY;
            }
        }
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        if (source->punkVal != nullptr)
            source->punkVal->AddRef();
        break;
    default:
        break;
    }
    return S_OK;
}
