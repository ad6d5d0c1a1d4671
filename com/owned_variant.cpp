/*
 * Builds, copies and moves VARIANTs so that each string or interface reference has one owner to
 * clear it. The factories start from an empty variant and fill in the type tag with the matching
 * union member. Moving, adopting and releasing pass the raw bits along, while copying goes through
 * VariantCopy.
 */
#include "com/owned_variant.h"

#include <new>
#include <utility>

#include "com/bstr.h"

namespace hapchigi::com {

OwnedVariant::OwnedVariant(const OwnedVariant& other) {
    VariantInit(&value_);
    if (FAILED(VariantCopy(&value_, &other.value_)))
        throw std::bad_alloc();
}

OwnedVariant::OwnedVariant(OwnedVariant&& other) noexcept : value_(other.release()) {}

// Taking the argument by value serves copy and move alike; after the swap, the old contents are
// cleared when the argument is destroyed.
OwnedVariant& OwnedVariant::operator=(OwnedVariant other) noexcept {
    std::swap(value_, other.value_);
    return *this;
}

OwnedVariant OwnedVariant::boolean(bool value) {
    OwnedVariant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

OwnedVariant OwnedVariant::integer(LONG value) {
    OwnedVariant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = value;
    return v;
}

OwnedVariant OwnedVariant::string(std::u16string_view value) {
    OwnedVariant v;
    // The tag follows the allocation, so an exception there would leave v still VT_EMPTY and its
    // destructor nothing to free.
    v.value_.bstrVal = alloc_bstr(value);
    v.value_.vt = VT_BSTR;
    return v;
}

OwnedVariant OwnedVariant::dispatch(IDispatch* object) {
    OwnedVariant v;
    v.value_.vt = VT_DISPATCH;
    v.value_.pdispVal = object;
    if (object != nullptr)
        object->AddRef();
    return v;
}

OwnedVariant OwnedVariant::string_ref(BSTR* target) {
    OwnedVariant v;
    v.value_.vt = VT_BYREF | VT_BSTR;
    v.value_.pbstrVal = target;
    return v;
}

OwnedVariant OwnedVariant::missing() {
    OwnedVariant v;
    v.value_.vt = VT_ERROR;
    v.value_.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

OwnedVariant OwnedVariant::adopt(const VARIANT& filled) noexcept {
    OwnedVariant v;
    // A bitwise copy without AddRef or duplication, so the caller must not clear its own VARIANT
    // afterwards.
    v.value_ = filled;
    return v;
}

VARIANT* OwnedVariant::receive() noexcept {
    VariantClear(&value_);
    return &value_;
}

VARIANT OwnedVariant::release() noexcept {
    VARIANT out = value_;
    VariantInit(&value_);
    return out;
}

} // namespace hapchigi::com
