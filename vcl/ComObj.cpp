/*
 * Carries late-bound automation calls from a Variant to a server and turns failures into
 * exceptions. Arguments are gathered in OleArguments, reversed by call() and sent by invoke(),
 * which first resolves the name and then runs the call through call_server. Strings passed by
 * reference live in slots that OleArguments owns, so it must outlive the call. A server's own
 * error report becomes EOleException, while a bare status code becomes EOleSysError.
 */
#include "vcl/ComObj.h"

#include "com/bstr.h"
#include "com/registry.h"
#include "vcl/server_call.h"

namespace {

UnicodeString from_bstr(BSTR text) {
    return UnicodeString(hapchigi::com::bstr_view(text));
}

UnicodeString system_message(HRESULT code) {
    return UnicodeString(hapchigi::com::error_message(code));
}

// Takes over and frees the strings a server put into the record.
[[noreturn]] void throw_server_failure(EXCEPINFO& info) {
    // A server may put off filling in the record until asked, so this must come before any field
    // is read.
    if (info.pfnDeferredFillIn != nullptr)
        info.pfnDeferredFillIn(&info);
    // The status field may be zero when the server reports its error another way; the general code
    // then stands in, so the exception never carries success.
    const HRESULT code = info.scode != 0 ? info.scode : DISP_E_EXCEPTION;
    UnicodeString description = from_bstr(info.bstrDescription);
    UnicodeString source = from_bstr(info.bstrSource);
    UnicodeString help_file = from_bstr(info.bstrHelpFile);
    // The texts were copied above, so the server's strings can go. SysFreeString accepts null,
    // which covers fields left unset.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
    if (description.IsEmpty())
        description = system_message(code);
    throw EOleException(description, code, source, help_file, static_cast<int>(info.dwHelpContext));
}

} // namespace

EOleSysError::EOleSysError(const UnicodeString& Message, HRESULT ErrorCode)
    : EOleError(Message), ErrorCode(ErrorCode) {}

EOleSysError::EOleSysError(HRESULT ErrorCode)
    : EOleSysError(system_message(ErrorCode), ErrorCode) {}

EOleException::EOleException(const UnicodeString& Message, HRESULT ErrorCode,
                             const UnicodeString& Source, const UnicodeString& HelpFile,
                             int HelpContext)
    : EOleSysError(Message, ErrorCode), Source(Source), HelpFile(HelpFile),
      HelpContext(HelpContext) {}

namespace hapchigi::vcl {

OleArguments::OleArguments() = default;

OleArguments::~OleArguments() {
    // Frees what each slot holds now, which is not necessarily the string put there: a server may
    // replace a string passed by reference.
    for (auto& reference : references_)
        SysFreeString(*reference);
}

void OleArguments::add(const Variant& value) {
    values_.push_back(value.value_);
}

void OleArguments::add(UnicodeString& variable) {
    // The slot is allocated separately because the argument stores its address; a BSTR kept
    // directly in the vector would move when the vector grows.
    auto& reference =
        references_.emplace_back(std::make_unique<BSTR>(com::alloc_bstr(variable.u16())));
    values_.push_back(com::OwnedVariant::string_ref(reference.get()));
}

} // namespace hapchigi::vcl

Variant::Variant(bool value) : value_(hapchigi::com::OwnedVariant::boolean(value)) {}

Variant::Variant(int value) : value_(hapchigi::com::OwnedVariant::integer(value)) {}

Variant::Variant(const UnicodeString& value)
    : value_(hapchigi::com::OwnedVariant::string(value.u16())) {}

Variant::Variant(IDispatch* object) : value_(hapchigi::com::OwnedVariant::dispatch(object)) {}

Variant Variant::FromVARIANT(hapchigi::com::OwnedVariant value) {
    Variant v;
    v.value_ = std::move(value);
    return v;
}

Variant::operator int() const {
    // No conversion is tried: a 16-bit integer or the text "3" is refused just like an object.
    if (value_.type() != VT_I4)
        throw EOleSysError(DISP_E_TYPEMISMATCH);
    return value_.raw().lVal;
}

Variant::operator UnicodeString() const {
    if (value_.type() != VT_BSTR)
        throw EOleSysError(DISP_E_TYPEMISMATCH);
    return from_bstr(value_.raw().bstrVal);
}

void Variant::invoke(const UnicodeString& name, WORD flags, DISPPARAMS& params,
                     VARIANT* result) const {
    if (value_.type() != VT_DISPATCH || value_.raw().pdispVal == nullptr)
        throw EOleError("Variant does not reference an automation object");
    IDispatch* target = value_.raw().pdispVal;
    DISPID id = DISPID_UNKNOWN;
    auto* names = const_cast<LPOLESTR>(name.c_str());
    // Any failure of the lookup, whatever its code, is reported as an unknown name.
    if (FAILED(target->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &id)))
        throw EOleError("Method '" + name + "' not supported by automation object");
    EXCEPINFO info{};
    UINT arg_err = 0;
    HRESULT hr = S_OK;
    // The lambda may capture locals by reference because call_server returns only once it has run.
    // The status is kept in hr and examined afterwards, back in the caller.
    hapchigi::vcl::call_server([&] {
        hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info,
                            &arg_err);
    });
    // Only this status means that the server filled in info; for the others the code is all there
    // is.
    if (hr == DISP_E_EXCEPTION)
        throw_server_failure(info);
    if (FAILED(hr))
        throw EOleSysError(hr);
}

Variant Variant::call(const UnicodeString& name, std::unique_ptr<hapchigi::vcl::OleArguments> args,
                      bool result_used) const {
    // Arguments 1, 2, 3 are sent as 3, 2, 1. These are plain copies that own nothing: args holds
    // the real values and lives until this function returns.
    std::vector<VARIANT> reversed;
    for (auto it = args->values().rbegin(); it != args->values().rend(); ++it)
        reversed.push_back(it->raw());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // Without arguments the caller's wording cannot tell a property from a method, so both flags
    // are set and the server picks. With arguments, or with the result ignored, it goes as a
    // method.
    const WORD flags =
        result_used && reversed.empty() ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;
    hapchigi::com::OwnedVariant result;
    // A null result tells the server that no answer is wanted; the Variant returned is then empty.
    invoke(name, flags, params, result_used ? result.receive() : nullptr);
    return FromVARIANT(std::move(result));
}

void Variant::OlePropertySet(const UnicodeString& Name, const Variant& Value) const {
    // A plain copy, needed because DISPPARAMS takes a non-const pointer. Value still owns the
    // contents, so the copy is not cleared.
    VARIANT value = Value.raw();
    // Automation requires the new value of a property put to be a named argument with this id,
    // hence one argument and one name.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &put, 1, 1};
    invoke(Name, DISPATCH_PROPERTYPUT, params, nullptr);
}

Variant CreateOleObject(const UnicodeString& ClassName) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(ClassName.c_str(), &clsid);
    if (FAILED(hr))
        throw EOleSysError(hr);
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        throw EOleSysError(hr);
    Variant result(object);
    // The Variant holds its own reference by now, so the one from creation is given back.
    // Releasing earlier could destroy the object.
    object->Release();
    return result;
}
