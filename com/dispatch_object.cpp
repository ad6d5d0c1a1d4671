/*
 * Serves late-bound calls from a table of members that a derived class fills through method,
 * getter and setter. A client first asks GetIDsOfNames for a member's id, then passes it to
 * Invoke, which picks the handler by the flags and hands it to call. There the argument count is
 * checked, the handler runs, and its exceptions become status codes, so those it throws as
 * ArgumentError or std::exception do not reach the client. Ids are positions in the table plus
 * one, so members may be added but not removed or reordered once a client holds ids.
 */
#include "com/dispatch_object.h"

#include <exception>

#include "com/bstr.h"
#include "com/names.h"

namespace hapchigi::com {

const VARIANT& Arguments::at(std::size_t position) const {
    // The array is last first: of three arguments, position 0 is rgvarg[2]. The position must be
    // below size(); call ensures this for required arguments, and has tells it for optional ones.
    return params_.rgvarg[params_.cArgs - 1 - position];
}

bool Arguments::has(std::size_t position) const {
    if (position >= size())
        return false;
    const VARIANT& v = at(position);
    return !(v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND);
}

std::u16string Arguments::string(std::size_t position) const {
    const VARIANT& v = at(position);
    if (v.vt == VT_BSTR)
        return std::u16string(bstr_view(v.bstrVal));
    // Callers that pass variables by reference send a pointer to the BSTR. No other type is
    // converted: a number where text is expected is a type mismatch.
    if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal != nullptr)
        return std::u16string(bstr_view(*v.pbstrVal));
    throw ArgumentError{DISP_E_TYPEMISMATCH, position};
}

LONG Arguments::integer(std::size_t position) const {
    const VARIANT& v = at(position);
    if (v.vt == VT_I4)
        return v.lVal;
    if (v.vt == (VT_BYREF | VT_I4) && v.plVal != nullptr)
        return *v.plVal;
    throw ArgumentError{DISP_E_TYPEMISMATCH, position};
}

bool Arguments::boolean(std::size_t position) const {
    const VARIANT& v = at(position);
    if (v.vt == VT_BOOL)
        return v.boolVal != VARIANT_FALSE;
    throw ArgumentError{DISP_E_TYPEMISMATCH, position};
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** ppvObject) {
    if (ppvObject == nullptr)
        return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IDispatch) {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    *ppvObject = static_cast<IDispatch*>(this);
    // The pointer handed out carries a reference of its own, which the client must release.
    AddRef();
    return S_OK;
}

ULONG DispatchObject::AddRef() {
    return ++references_;
}

ULONG DispatchObject::Release() {
    // The count is kept in a local because the object, and references_ with it, may be gone by the
    // return.
    const ULONG left = --references_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                      DISPID* rgDispId) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (rgszNames == nullptr || rgDispId == nullptr || cNames == 0)
        return E_INVALIDARG;
    // Names that are not resolved, including those after the first, must read as unknown to the
    // caller.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (equal_ignoring_case(members_[i].name, rgszNames[0])) {
            rgDispId[0] = static_cast<DISPID>(i + 1);
            // No member here takes named arguments, so a second name is never known.
            return cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchObject::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags,
                               DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                               UINT* puArgErr) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    if (pDispParams == nullptr)
        return E_INVALIDARG;
    // Ids start at 1; zero and the negative ids COM reserves name no member here.
    if (dispIdMember < 1 || static_cast<std::size_t>(dispIdMember) > members_.size())
        return DISP_E_MEMBERNOTFOUND;
    const Member& m = members_[dispIdMember - 1];
    const DISPPARAMS& params = *pDispParams;

    if (wFlags & DISPATCH_PROPERTYPUT) {
        if (!m.put)
            return DISP_E_MEMBERNOTFOUND;
        // The new value of a property arrives as a named argument with this special id, so exactly
        // one is expected here, while other calls accept none.
        if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        return call(*m.put, params, nullptr, pExcepInfo, puArgErr);
    }
    if (params.cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    // Clients that cannot tell a method from a property set both flags; the method then wins and
    // the getter is the fallback.
    if ((wFlags & DISPATCH_METHOD) && m.method)
        return call(*m.method, params, pVarResult, pExcepInfo, puArgErr);
    if ((wFlags & DISPATCH_PROPERTYGET) && m.get)
        return call(*m.get, params, pVarResult, pExcepInfo, puArgErr);
    return DISP_E_MEMBERNOTFOUND;
}

HRESULT DispatchObject::call(const Call& call, const DISPPARAMS& params, VARIANT* result,
                             EXCEPINFO* excep_info, UINT* arg_err) {
    const Arguments args(params);
    const auto point_at = [&](std::size_t position) {
        // The client expects an index into the reversed array: the first of three arguments is
        // reported as 2.
        if (arg_err != nullptr)
            *arg_err = static_cast<UINT>(params.cArgs - 1 - position);
    };
    if (args.size() < call.required || args.size() > call.allowed)
        return DISP_E_BADPARAMCOUNT;
    // The count alone is not enough, since a placeholder for an omitted argument is counted too.
    for (std::size_t i = 0; i < call.required; ++i) {
        if (!args.has(i)) {
            point_at(i);
            return DISP_E_PARAMNOTOPTIONAL;
        }
    }
    try {
        OwnedVariant value = call.handler(args);
        // Ownership passes to the client only on success; on failure the result is left untouched.
        if (result != nullptr)
            *result = value.release();
        return S_OK;
    } catch (const ArgumentError& error) {
        // ArgumentError does not derive from std::exception, so it needs this handler of its own.
        point_at(error.position);
        return error.code;
    } catch (const std::exception& error) {
        if (excep_info != nullptr) {
            const auto* server_error = dynamic_cast<const ServerError*>(&error);
            *excep_info = EXCEPINFO{};
            excep_info->bstrSource = alloc_bstr(source_);
            excep_info->bstrDescription = alloc_bstr(to_utf16(error.what()));
            // The return value only says that an exception occurred; the handler's own code
            // travels in scode.
            excep_info->scode = server_error ? server_error->code : E_FAIL;
        }
        return DISP_E_EXCEPTION;
    }
}

// Finds or adds the entry, so a getter and a setter of one name, whatever its case, share one id.
// The reference lasts only until the next member is added, as the vector may move.
DispatchObject::Member& DispatchObject::member(std::u16string name) {
    for (auto& m : members_)
        if (equal_ignoring_case(m.name, name))
            return m;
    return members_.emplace_back(Member{std::move(name), {}, {}, {}});
}

void DispatchObject::method(std::u16string name, std::size_t required, std::size_t allowed,
                            Handler handler) {
    member(std::move(name)).method = Call{required, allowed, std::move(handler)};
}

void DispatchObject::getter(std::u16string name, std::function<OwnedVariant()> handler) {
    member(std::move(name)).get =
        Call{0, 0, [handler = std::move(handler)](const Arguments&) { return handler(); }};
}

void DispatchObject::setter(std::u16string name, std::function<void(const Arguments&)> handler) {
    // Exactly one argument, the new value, which the handler reads at position 0.
    member(std::move(name)).put = Call{1, 1, [handler = std::move(handler)](const Arguments& args) {
                                           handler(args);
                                           return OwnedVariant{};
                                       }};
}

} // namespace hapchigi::com
