#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "com/owned_variant.h"
#include "vcl/SysUtils.h"

// An automation call that failed before reaching the server, or a name it does not know.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

// A failure reported only as a status code; Message is the system's wording for it.
class EOleSysError : public EOleError {
public:
    EOleSysError(const UnicodeString& Message, HRESULT ErrorCode);
    explicit EOleSysError(HRESULT ErrorCode);

    HRESULT ErrorCode;
};

// A failure the server described: Message is its description.
class EOleException : public EOleSysError {
public:
    EOleException(const UnicodeString& Message, HRESULT ErrorCode, const UnicodeString& Source,
                  const UnicodeString& HelpFile, int HelpContext);

    UnicodeString Source;
    UnicodeString HelpFile;
    int HelpContext;
};

class Variant;

namespace hapchigi::vcl {

// The arguments of one late-bound call. A string variable goes by reference, as the
// platform passes variables; any other value, a Variant included, goes by value as it is.
class OleArguments {
public:
    OleArguments();
    ~OleArguments();
    OleArguments(const OleArguments&) = delete;
    OleArguments& operator=(const OleArguments&) = delete;

    void add(const Variant& value);
    void add(UnicodeString& variable);

    // In call order; DISPPARAMS wants them reversed.
    const std::vector<com::OwnedVariant>& values() const noexcept { return values_; }

private:
    std::vector<com::OwnedVariant> values_;
    // Copies of the variables, at addresses that stay put while the call runs.
    std::vector<std::unique_ptr<BSTR>> references_;
};

} // namespace hapchigi::vcl

// A value of any automation kind; holding an object, it makes late-bound calls by name.
// Every call looks its name up anew: nothing is cached between calls. A call returns when
// the server has answered; the program's windows keep being painted while it waits.
class Variant {
public:
    Variant() = default;
    Variant(bool value);
    Variant(int value);
    Variant(const UnicodeString& value);
    Variant(const char* utf8) : Variant(UnicodeString(utf8)) {}
    Variant(const char16_t* value) : Variant(UnicodeString(value)) {}
    // Takes a reference of its own to the object.
    Variant(IDispatch* object);
    static Variant FromVARIANT(hapchigi::com::OwnedVariant value);

    bool IsEmpty() const noexcept { return value_.type() == VT_EMPTY; }
    VARTYPE Type() const noexcept { return value_.type(); }
    const VARIANT& raw() const noexcept { return value_.raw(); }
    operator int() const;
    operator UnicodeString() const;

    // A read whose result is used: without arguments it goes as method-or-get.
    template <class... Args>
    Variant OlePropertyGet(const UnicodeString& Name, Args&&... args) const {
        return call(Name, pack(std::forward<Args>(args)...), true);
    }
    template <class... Args> Variant OleFunction(const UnicodeString& Name, Args&&... args) const {
        return call(Name, pack(std::forward<Args>(args)...), true);
    }
    // A call whose result is not used: always a method call.
    template <class... Args> void OleProcedure(const UnicodeString& Name, Args&&... args) const {
        call(Name, pack(std::forward<Args>(args)...), false);
    }
    void OlePropertySet(const UnicodeString& Name, const Variant& Value) const;

private:
    template <class... Args>
    static std::unique_ptr<hapchigi::vcl::OleArguments> pack(Args&&... args) {
        auto list = std::make_unique<hapchigi::vcl::OleArguments>();
        (list->add(std::forward<Args>(args)), ...);
        return list;
    }
    Variant call(const UnicodeString& name, std::unique_ptr<hapchigi::vcl::OleArguments> args,
                 bool result_used) const;
    // Looks the name up and invokes it; every failure becomes an exception.
    void invoke(const UnicodeString& name, WORD flags, DISPPARAMS& params, VARIANT* result) const;

    friend class hapchigi::vcl::OleArguments;

    hapchigi::com::OwnedVariant value_;
};

// The empty variant; assigning it drops whatever a variant held.
inline const Variant Unassigned;

// Creates the automation server registered under ClassName. Throws EOleSysError when
// the name is not registered or the server cannot be created.
Variant CreateOleObject(const UnicodeString& ClassName);
