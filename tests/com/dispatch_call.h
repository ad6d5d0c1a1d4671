#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/owned_variant.h"

namespace hapchigi::com::testing {

// What one Invoke answered, with the failure record's strings taken over.
struct Outcome {
    HRESULT hr = E_UNEXPECTED;
    OwnedVariant result;
    UINT arg_err = ~0u;
    std::u16string source;
    std::u16string description;
};

// Looks the name up and invokes it the way a late-bound client does; arguments in call
// order, a property put named as such.
inline Outcome invoke(IDispatch* object, const char16_t* name, WORD flags,
                      const std::vector<OwnedVariant>& args = {}) {
    DISPID id = 0;
    auto* names = const_cast<LPOLESTR>(name);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id), S_OK)
        << to_utf8(name);
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(it->raw());
    DISPID put = DISPID_PROPERTYPUT;
    const bool is_put = flags & DISPATCH_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), is_put ? &put : nullptr, static_cast<UINT>(reversed.size()),
                      is_put ? 1u : 0u};
    Outcome out;
    EXCEPINFO excep{};
    out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, out.result.receive(),
                            &excep, &out.arg_err);
    out.source = bstr_view(excep.bstrSource);
    out.description = bstr_view(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    return out;
}

inline constexpr WORD method_or_get = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

} // namespace hapchigi::com::testing
