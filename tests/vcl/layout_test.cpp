/*
 * Checks the parser that turns the text of a form layout into a tree of objects, each with a name,
 * a class, properties in source order and nested children. The first test walks a well-formed
 * sample, the second feeds in broken texts and compares the whole error message, and the third
 * reads parsed values through accessors of another kind. The tests share no state; each parses its
 * own text.
 */
#include <gtest/gtest.h>

#include "tests/support/thrown.h"
#include "vcl/SysUtils.h"
#include "vcl/layout.h"

namespace {

using hapchigi::vcl::layout::parse;

TEST(Layout, reads_objects_values_and_nested_controls) {
    const auto form = parse(R"(object Form1: TForm1
  Caption = 'Talvenor '#54028#50892' it''s'
  Font.Height = -11
  BorderIcons = [biSystemMenu, biMinimize]
  Position = poDefaultPosOnly
  Empty = []
  object Label1: TLabel
    Caption = '합치기'
  end
  object Edit1: TEdit
  end
end
)");
    EXPECT_EQ(form.name, "Form1");
    EXPECT_EQ(form.class_name, "TForm1");
    ASSERT_EQ(form.properties.size(), 5u);
    EXPECT_EQ(form.properties[0].name, "Caption");
    // Quoted runs and character codes join into one string: #54028 gives 파, #50892 gives 워, and a
    // doubled quote inside quotes gives a single one.
    EXPECT_EQ(form.properties[0].value.as_string(), u"Talvenor 파워 it's");
    EXPECT_EQ(form.properties[1].name, "Font.Height");
    EXPECT_EQ(form.properties[1].value.as_int(), -11);
    EXPECT_EQ(form.properties[2].value.as_set(),
              (hapchigi::vcl::layout::Set{"biSystemMenu", "biMinimize"}));
    EXPECT_EQ(form.properties[3].value.as_identifier(), "poDefaultPosOnly");
    EXPECT_TRUE(form.properties[4].value.as_set().empty());
    // Asserted rather than expected, because the lines below index into the children.
    ASSERT_EQ(form.children.size(), 2u);
    EXPECT_EQ(form.children[0].name, "Label1");
    EXPECT_EQ(form.children[0].properties[0].value.as_string(), u"합치기");
    EXPECT_EQ(form.children[1].class_name, "TEdit");
}

TEST(Layout, malformed_text_is_reported_with_its_line) {
    const struct {
        const char* text;
        const char16_t* message;
    } cases[] = {
        {"object A: TForm\n  Caption = 'open\nend\n", u"layout line 2: unterminated string"},
        {"object A: TForm\n  Left 3\nend\n", u"layout line 2: '=' expected after Left"},
        {"object A TForm\nend\n", u"layout line 1: ':' expected after the object's name"},
        {"object A: TForm\n  Left = 1\n", u"layout line 3: unexpected end of text"},
        {"object A: TForm\nend\nend\n", u"layout line 3: text after the last 'end'"},
        {"object A: TForm\n  S = [a b]\nend\n", u"layout line 2: ',' or ']' expected in a set"},
    };
    for (const auto& c : cases) {
        if (auto error = hapchigi::testing::thrown<Exception>([&] { parse(c.text); },
                                                              "accepted: ", c.text)) {
            EXPECT_EQ(error->Message, c.message) << c.text;
        }
    }
}

TEST(Layout, a_value_read_as_the_wrong_kind_is_an_error) {
    // Maybe parses as a plain identifier, so the error comes only when it is read as a bool.
    const auto form = parse("object A: TForm\n  Left = 3\n  Visible = Maybe\nend\n");
    EXPECT_THROW(form.properties[0].value.as_string(), Exception);
    EXPECT_THROW(form.properties[1].value.as_bool(), Exception);
}

} // namespace
