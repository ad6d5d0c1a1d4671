#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "com/com_ptr.h"
#include "com/owned_variant.h"

namespace hapchigi::com {

// Thrown while reading arguments; Invoke returns the code and points puArgErr at the
// argument.
struct ArgumentError {
    HRESULT code;
    std::size_t position; // in call order, 0 = first
};

// The arguments of one call in the order the caller wrote them (DISPPARAMS holds them
// last first).
class Arguments {
public:
    explicit Arguments(const DISPPARAMS& params) : params_(params) {}

    std::size_t size() const noexcept { return params_.cArgs; }
    // False for an argument left out, at the end or as a VT_ERROR placeholder.
    bool has(std::size_t position) const;
    // VT_BSTR, by value or by reference.
    std::u16string string(std::size_t position) const;
    LONG integer(std::size_t position) const;
    bool boolean(std::size_t position) const;

private:
    const VARIANT& at(std::size_t position) const;

    const DISPPARAMS& params_;
};

// A failure a handler reports with a status code of its own, such as E_ABORT for work its
// caller cancelled; any other std::exception reports E_FAIL.
class ServerError : public std::runtime_error {
public:
    ServerError(HRESULT code, const std::string& description)
        : std::runtime_error(description), code(code) {}
    HRESULT code;
};

// IDispatch for servers whose members are a table of names and handlers. Any
// std::exception a handler throws becomes DISP_E_EXCEPTION, its what() the description.
class DispatchObject : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                          DISPID* rgDispId) override;
    HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                   UINT* puArgErr) override;

protected:
    using Handler = std::function<OwnedVariant(const Arguments&)>;

    // source: the server's name as failures report it.
    explicit DispatchObject(std::u16string source) : source_(std::move(source)) {}
    virtual ~DispatchObject() = default;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    // required..allowed arguments; those past required are optional.
    void method(std::u16string name, std::size_t required, std::size_t allowed, Handler handler);
    void getter(std::u16string name, std::function<OwnedVariant()> handler);
    void setter(std::u16string name, std::function<void(const Arguments&)> handler);

private:
    struct Call {
        std::size_t required;
        std::size_t allowed;
        Handler handler;
    };
    struct Member {
        std::u16string name;
        std::optional<Call> method;
        std::optional<Call> get;
        std::optional<Call> put;
    };

    Member& member(std::u16string name);
    HRESULT call(const Call& call, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* excep_info,
                 UINT* arg_err);

    std::atomic<ULONG> references_{1};
    std::u16string source_;
    std::vector<Member> members_;
};

// A new server object, holding the caller's one reference.
template <class T, class... Args> ComPtr<T> make_object(Args&&... args) {
    return ComPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

} // namespace hapchigi::com
