/*
 * Checks who owns what in a VARIANT, both through the plain API functions and through the
 * OwnedVariant wrapper. Strings are copied, objects are shared by reference count and by-reference
 * values are only pointed at; the tests drop one holder and look at what the other still has.
 */
#include <gtest/gtest.h>

#include "com/bstr.h"
#include "com/owned_variant.h"
#include "counted_object.h"

namespace hapchigi::com {
namespace {

TEST(Variant, copy_of_a_string_is_independent) {
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = alloc_bstr(u"deck.pptx");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    // Different pointers mean a real copy; with a shared one, clearing the source would leave the
    // copy dangling.
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    VariantClear(&source);
    EXPECT_EQ(source.vt, VT_EMPTY);
    EXPECT_EQ(bstr_view(copy.bstrVal), u"deck.pptx");
    VariantClear(&copy);
}

TEST(Variant, holds_a_reference_to_its_object_until_cleared) {
    bool destroyed = false;
    {
        auto object = make_object<testing::CountedObject>(&destroyed);
        OwnedVariant held = OwnedVariant::dispatch(object.get());
        OwnedVariant copy = held;
        // Three references exist here: object, held and copy. Two are dropped, so the one in copy
        // alone keeps the object alive until the block ends.
        object = nullptr;
        held = OwnedVariant{};
        EXPECT_FALSE(destroyed);
        EXPECT_EQ(copy.type(), VT_DISPATCH);
    }
    EXPECT_TRUE(destroyed);
}

TEST(Variant, by_reference_copies_the_pointer_and_owns_nothing) {
    BSTR text = alloc_bstr(u"out.pptx");
    {
        OwnedVariant ref = OwnedVariant::string_ref(&text);
        OwnedVariant copy = ref;
        EXPECT_EQ(copy.type(), VT_BYREF | VT_BSTR);
        EXPECT_EQ(copy.raw().pbstrVal, &text);
    }
    // Both wrappers are gone by now. Had either freed the string, this read and the free below
    // would touch released memory.
    EXPECT_EQ(bstr_view(text), u"out.pptx");
    SysFreeString(text);
}

TEST(Variant, scalar_kinds_carry_the_automation_encoding) {
    // Automation encodes true as -1, with all bits set, not as 1.
    EXPECT_EQ(OwnedVariant::boolean(true).raw().boolVal, -1);
    EXPECT_EQ(OwnedVariant::boolean(false).raw().boolVal, 0);
    EXPECT_EQ(OwnedVariant::integer(7).raw().lVal, 7);
    EXPECT_EQ(OwnedVariant::missing().type(), VT_ERROR);
    EXPECT_EQ(OwnedVariant::missing().raw().scode, DISP_E_PARAMNOTFOUND);
}

TEST(Variant, release_hands_over_and_leaves_empty) {
    OwnedVariant held = OwnedVariant::string(u"x");
    VARIANT out = held.release();
    EXPECT_EQ(held.type(), VT_EMPTY);
    EXPECT_EQ(bstr_view(out.bstrVal), u"x");
    // adopt takes the string over, so out must not be cleared as well.
    OwnedVariant back = OwnedVariant::adopt(out);
    EXPECT_EQ(back.type(), VT_BSTR);
}

} // namespace
} // namespace hapchigi::com
