#pragma once

#include <string_view>

#include "com/unknown.h"

namespace hapchigi::com {

// A VARIANT that owns what it holds and clears it when it goes.
class OwnedVariant {
public:
    OwnedVariant() noexcept { VariantInit(&value_); }
    OwnedVariant(const OwnedVariant& other);
    OwnedVariant(OwnedVariant&& other) noexcept;
    OwnedVariant& operator=(OwnedVariant other) noexcept;
    ~OwnedVariant() { VariantClear(&value_); }

    static OwnedVariant boolean(bool value);
    static OwnedVariant integer(LONG value);
    static OwnedVariant string(std::u16string_view value);
    // Takes a reference of its own to the object.
    static OwnedVariant dispatch(IDispatch* object);
    // Points at a string the caller keeps alive for as long as the variant is used.
    static OwnedVariant string_ref(BSTR* target);
    // What a caller sends in place of an optional argument it leaves out.
    static OwnedVariant missing();
    // Takes over a VARIANT a callee filled in.
    static OwnedVariant adopt(const VARIANT& filled) noexcept;

    const VARIANT& raw() const noexcept { return value_; }
    VARTYPE type() const noexcept { return value_.vt; }
    // Clears the variant and gives out its address, for a callee to fill in.
    VARIANT* receive() noexcept;
    // Hands over what it holds and is left empty.
    VARIANT release() noexcept;

private:
    VARIANT value_;
};

} // namespace hapchigi::com
