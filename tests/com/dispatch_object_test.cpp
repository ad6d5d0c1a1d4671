/*
 * Tests DispatchObject through raw IDispatch calls, with Calculator as the server. Most calls go
 * through the invoke helper, which looks up the name, reverses the arguments and collects the
 * result, the argument index and the failure strings in an Outcome. A table covers the status code
 * for each mix of member kind, flags and arguments; the tests after it check returned values,
 * stored properties, name lookup and failure details. Two of them call Invoke directly, to send
 * what the helper never would.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calculator.h"
#include "com/bstr.h"
#include "com/dispatch_object.h"
#include "dispatch_call.h"

namespace hapchigi::com {
namespace {

using testing::invoke;
using testing::method_or_get;
using testing::Outcome;

// One Invoke and its expected answer. The default arg_err equals the one in Outcome, so a case
// that leaves it out also checks that Invoke did not write an argument index.
struct Case {
    const char* what;
    const char16_t* name;
    WORD flags;
    std::vector<OwnedVariant> args;
    HRESULT expected;
    UINT arg_err = ~0u;
};

// GoogleTest finds this by overload when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

class DispatchCases : public ::testing::TestWithParam<Case> {};

TEST_P(DispatchCases, invoke_answers_with_the_standard_code) {
    auto object = make_object<testing::Calculator>();
    const Case& c = GetParam();
    Outcome out = invoke(object.get(), c.name, c.flags, c.args);
    EXPECT_EQ(out.hr, c.expected);
    EXPECT_EQ(out.arg_err, c.arg_err);
    // A failed call must not leave a half-made result behind for the client to free.
    if (FAILED(c.expected)) {
        EXPECT_EQ(out.result.type(), VT_EMPTY);
    }
}

// Pointers to the factory functions, which keep the table below short: I(2) is
// OwnedVariant::integer(2).
const auto I = OwnedVariant::integer;
const auto S = OwnedVariant::string;

// The expected argument index counts in the reversed array that Invoke receives. For Add("2", 3)
// the array is {3, "2"}, so the bad first argument has index 1; for Add(2, "3") it is {"3", 2} and
// the bad last one has index 0. An optional argument marked as missing is accepted, a required one
// is not. A getter answers the combined method-or-get flags but not a plain method call, and Flag
// refuses the integer 1 because it takes only a boolean.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchCases,
    ::testing::Values(
        Case{"method", u"Add", DISPATCH_METHOD, {I(2), I(3)}, S_OK},
        Case{"optional_given", u"Add", DISPATCH_METHOD, {I(2), I(3), I(4)}, S_OK},
        Case{"optional_left_out",
             u"Add",
             DISPATCH_METHOD,
             {I(2), I(3), OwnedVariant::missing()},
             S_OK},
        Case{"too_few", u"Add", DISPATCH_METHOD, {I(2)}, DISP_E_BADPARAMCOUNT},
        Case{"too_many", u"Add", DISPATCH_METHOD, {I(1), I(2), I(3), I(4)}, DISP_E_BADPARAMCOUNT},
        Case{"required_left_out",
             u"Add",
             DISPATCH_METHOD,
             {OwnedVariant::missing(), I(3)},
             DISP_E_PARAMNOTOPTIONAL,
             1},
        Case{"wrong_kind_first", u"Add", DISPATCH_METHOD, {S(u"2"), I(3)}, DISP_E_TYPEMISMATCH, 1},
        Case{"wrong_kind_last", u"Add", DISPATCH_METHOD, {I(2), S(u"3")}, DISP_E_TYPEMISMATCH, 0},
        Case{"getter_as_method_or_get", u"Name", method_or_get, {}, S_OK},
        Case{"getter_as_plain_method", u"Name", DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        Case{"method_as_get", u"Greet", DISPATCH_PROPERTYGET, {S(u"x")}, DISP_E_MEMBERNOTFOUND},
        Case{"put", u"Name", DISPATCH_PROPERTYPUT, {S(u"new")}, S_OK},
        Case{"put_on_method", u"Greet", DISPATCH_PROPERTYPUT, {S(u"x")}, DISP_E_MEMBERNOTFOUND},
        Case{"put_wrong_kind", u"Flag", DISPATCH_PROPERTYPUT, {I(1)}, DISP_E_TYPEMISMATCH, 0},
        Case{"server_failure", u"Fail", DISPATCH_METHOD, {}, DISP_E_EXCEPTION}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DispatchObject, results_come_back_as_the_handler_made_them) {
    auto object = make_object<testing::Calculator>();
    EXPECT_EQ(invoke(object.get(), u"Add", DISPATCH_METHOD, {I(2), I(3), I(4)}).result.raw().lVal,
              9);
    Outcome greet = invoke(object.get(), u"Greet", DISPATCH_METHOD, {S(u"합치기")});
    EXPECT_EQ(bstr_view(greet.result.raw().bstrVal), u"hello 합치기");
}

TEST(DispatchObject, put_reaches_the_setter_and_get_reads_it_back) {
    auto object = make_object<testing::Calculator>();
    // The test owns this BSTR throughout: string_ref only points at it, so it has to stay
    // allocated during the call and is freed at the end.
    BSTR text = alloc_bstr(u"by ref");
    ASSERT_EQ(
        invoke(object.get(), u"Name", DISPATCH_PROPERTYPUT, {OwnedVariant::string_ref(&text)}).hr,
        S_OK);
    // The different case of the name also shows that setter and getter are found under one
    // property.
    EXPECT_EQ(bstr_view(invoke(object.get(), u"name", method_or_get, {}).result.raw().bstrVal),
              u"by ref");
    ASSERT_EQ(invoke(object.get(), u"Flag", DISPATCH_PROPERTYPUT, {OwnedVariant::boolean(true)}).hr,
              S_OK);
    EXPECT_TRUE(object->flag_);
    SysFreeString(text);
}

TEST(DispatchObject, put_without_the_property_put_name_is_refused) {
    auto object = make_object<testing::Calculator>();
    DISPID id = 0;
    auto* name = const_cast<LPOLESTR>(u"Flag");
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    // release gives up ownership, but a boolean holds no resource, so the raw VARIANT needs no
    // clearing.
    VARIANT value = OwnedVariant::boolean(true).release();
    // One argument and no named ones. A property put has to name its value DISPID_PROPERTYPUT;
    // without that the call is refused before the setter runs, which the unchanged flag confirms.
    DISPPARAMS params{&value, nullptr, 1, 0};
    EXPECT_EQ(
        object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr),
        DISP_E_PARAMNOTFOUND);
    EXPECT_FALSE(object->flag_);
}

TEST(DispatchObject, names_resolve_regardless_of_case_and_unknown_ones_fail) {
    auto object = make_object<testing::Calculator>();
    DISPID exact = 0, folded = 0, unknown = 0;
    auto* n1 = const_cast<LPOLESTR>(u"Greet");
    auto* n2 = const_cast<LPOLESTR>(u"gREET");
    auto* n3 = const_cast<LPOLESTR>(u"Greets");
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &n1, 1, 0, &exact), S_OK);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &n2, 1, 0, &folded), S_OK);
    EXPECT_EQ(exact, folded);
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &n3, 1, 0, &unknown), DISP_E_UNKNOWNNAME);
    // The ID started as 0, so this shows that a failed lookup overwrites it.
    EXPECT_EQ(unknown, DISPID_UNKNOWN);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // An ID that no lookup handed out is answered with an error, not taken for an existing member.
    EXPECT_EQ(object->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST(DispatchObject, a_server_failure_carries_its_description_and_source) {
    auto object = make_object<testing::Calculator>();
    Outcome out = invoke(object.get(), u"Fail", DISPATCH_METHOD, {});
    ASSERT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.description, u"deck.pptx: not a presentation package");
    EXPECT_EQ(out.source, u"Calculator");
}

} // namespace
} // namespace hapchigi::com
