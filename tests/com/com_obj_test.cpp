/*
 * Exercises the VCL style of late binding from the client's side: CreateOleObject turns a
 * programmatic ID into a Variant, and the Ole calls on it reach the Calculator's handlers by name.
 * The fixture registers that server in a process-wide registry before each test and wipes it
 * afterwards. Other tests look at how arguments are packed, which exception class, message and
 * code each failure turns into, and how long a Variant keeps its object alive.
 */
#include <gtest/gtest.h>

#include <functional>

#include "calculator.h"
#include "com/bstr.h"
#include "com/registry.h"
#include "tests/support/thrown.h"
#include "vcl/ComObj.h"

namespace {

using hapchigi::com::testing::Calculator;
constexpr CLSID test_clsid{0xCA1C, 0, 0, {}};

class LateBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: reset drops the initialisation as well as the registered classes, so a
        // later call would undo the two steps below.
        hapchigi::com::reset();
        CoInitialize(nullptr);
        hapchigi::com::register_class(u"Test.Calculator", test_clsid, [] {
            // detach gives up the smart pointer's reference without releasing it, so the object
            // leaves the factory alive and the reference passes to whoever called it.
            return static_cast<IUnknown*>(hapchigi::com::make_object<Calculator>().detach());
        });
    }
    // Also takes the place of CoUninitialize, so a test that has already uninitialised needs no
    // special handling.
    void TearDown() override { hapchigi::com::reset(); }
};

TEST_F(LateBinding, calls_reach_the_members_by_name) {
    Variant calc = CreateOleObject("Test.Calculator");
    EXPECT_EQ(static_cast<int>(calc.OleFunction("Add", 2, 3)), 5);
    // Names match regardless of case, and the third argument is Add's optional one: 2 + 3 + 4 = 9.
    EXPECT_EQ(static_cast<int>(calc.OleFunction("add", 2, 3, 4)), 9);
    calc.OlePropertySet("Name", "합치기");
    EXPECT_EQ(static_cast<UnicodeString>(calc.OlePropertyGet("Name")), UnicodeString(u"합치기"));
    UnicodeString who = u"you";
    EXPECT_EQ(static_cast<UnicodeString>(calc.OleFunction("Greet", who)),
              UnicodeString(u"hello you"));
    // Greet returns a string; calling it as a procedure must work although nobody takes the
    // result.
    calc.OleProcedure("Greet", UnicodeString(u"again"));
}

// Only the modifiable UnicodeString is passed as a pointer to its BSTR. The const string and the
// Variant, though the latter is a modifiable variable too, go as plain values.
TEST_F(LateBinding, a_string_variable_goes_by_reference_and_other_values_by_value) {
    UnicodeString variable = u"out.pptx";
    const UnicodeString constant = u"in.pptx";
    Variant count = 3;
    hapchigi::vcl::OleArguments args;
    args.add(variable);
    args.add(constant);
    args.add(count);
    args.add(true);
    ASSERT_EQ(args.values().size(), 4u);
    EXPECT_EQ(args.values()[0].type(), VT_BYREF | VT_BSTR);
    EXPECT_EQ(hapchigi::com::bstr_view(*args.values()[0].raw().pbstrVal), u"out.pptx");
    EXPECT_EQ(args.values()[1].type(), VT_BSTR);
    EXPECT_EQ(args.values()[2].type(), VT_I4);
    EXPECT_EQ(args.values()[2].raw().lVal, 3);
    EXPECT_EQ(args.values()[3].type(), VT_BOOL);
    EXPECT_EQ(args.values()[3].raw().boolVal, VARIANT_TRUE);
}

// One failing call with the message and code the client must see. The name in what also becomes
// the test's name suffix, so it may hold only letters, digits and underscores.
struct FailureCase {
    const char* what;
    std::function<void(const Variant&)> call;
    const char* message;
    HRESULT code; // 0: an EOleError without a code
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class LateBindingFailures : public LateBinding,
                            public ::testing::WithParamInterface<FailureCase> {};

// EOleSysError derives from EOleError, so its handler has to stand first; otherwise the general
// one would take every error and the code would go unchecked. The second handler accepts only
// cases that expect no code.
TEST_P(LateBindingFailures, throw_the_platforms_errors) {
    const auto& c = GetParam();
    Variant calc = CreateOleObject("Test.Calculator");
    try {
        c.call(calc);
        FAIL() << "no exception";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.Message, UnicodeString(c.message));
        EXPECT_EQ(error.ErrorCode, c.code);
    } catch (const EOleError& error) {
        EXPECT_EQ(error.Message, UnicodeString(c.message));
        EXPECT_EQ(c.code, 0);
    }
}

// The string "2" is not converted to a number for Add but refused. A handler that throws shows up
// here as E_FAIL with the exception's own text, although Invoke itself answers DISP_E_EXCEPTION.
// The last case ignores the Calculator and calls a method on a Variant that holds the integer 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, LateBindingFailures,
    ::testing::Values(
        FailureCase{"unknown_name", [](const Variant& v) { v.OleProcedure("Subtract", 1, 2); },
                    "Method 'Subtract' not supported by automation object", 0},
        FailureCase{"unknown_property", [](const Variant& v) { v.OlePropertySet("Colour", 1); },
                    "Method 'Colour' not supported by automation object", 0},
        FailureCase{"wrong_kind", [](const Variant& v) { v.OleFunction("Add", "2", 3); },
                    "Type mismatch", DISP_E_TYPEMISMATCH},
        FailureCase{"wrong_count", [](const Variant& v) { v.OleFunction("Add", 2); },
                    "Invalid number of parameters", DISP_E_BADPARAMCOUNT},
        FailureCase{"server_failure", [](const Variant& v) { v.OleProcedure("Fail"); },
                    "deck.pptx: not a presentation package", E_FAIL},
        FailureCase{"not_an_object", [](const Variant&) { Variant(3).OleProcedure("Add", 1, 2); },
                    "Variant does not reference an automation object", 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(LateBinding, a_server_failure_names_its_source) {
    Variant calc = CreateOleObject("Test.Calculator");
    try {
        calc.OleProcedure("Fail");
        FAIL() << "no exception";
    } catch (const EOleException& error) {
        // The source is the name given to the DispatchObject constructor, not the programmatic ID
        // Test.Calculator.
        EXPECT_EQ(error.Source, UnicodeString("Calculator"));
    }
}

TEST_F(LateBinding, creation_failures_throw_with_the_status_code) {
    struct Case {
        const char* prog_id;
        bool initialised;
        HRESULT code;
        const char* message;
    };
    // The order matters: the second case undoes the fixture's CoInitialize, and every case after
    // it would run uninitialised as well.
    for (const Case& c : {Case{"No.Such.Server", true, CO_E_CLASSSTRING, "Invalid class string"},
                          Case{"Test.Calculator", false, CO_E_NOTINITIALIZED,
                               "CoInitialize has not been called"}}) {
        if (!c.initialised)
            CoUninitialize();
        if (auto error = hapchigi::testing::thrown<EOleSysError>(
                [&] { CreateOleObject(c.prog_id); }, c.prog_id)) {
            EXPECT_EQ(error->ErrorCode, c.code);
            EXPECT_EQ(error->Message, UnicodeString(c.message));
        }
    }
}

TEST_F(LateBinding, a_variant_keeps_its_object_alive_until_unassigned) {
    bool destroyed = false;
    // Reports its destruction through a pointer, since the object itself is gone by the time the
    // test looks. Its flag_ hides the bool of the same name in Calculator.
    struct Counted : Calculator {
        explicit Counted(bool* flag) : flag_(flag) {}
        ~Counted() override { *flag_ = true; }
        bool* flag_;
    };
    // The temporary smart pointer releases its reference at the end of this statement, so the
    // object survives only because the Variant took a reference of its own.
    Variant held(hapchigi::com::make_object<Counted>(&destroyed).get());
    Variant copy = held;
    held = Unassigned;
    EXPECT_TRUE(held.IsEmpty());
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(static_cast<int>(copy.OleFunction("Add", 1, 1)), 2);
    copy = Unassigned;
    EXPECT_TRUE(destroyed);
}

} // namespace
