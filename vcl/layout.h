#pragma once

#include <string>
#include <variant>
#include <vector>

#include "vcl/System.h"

// The text form of a window's layout, as the form designer writes it:
//
//   object Form1: TForm1
//     Caption = 'Talvenor '#54028'...'
//     BorderIcons = [biSystemMenu, biMinimize]
//     OnCreate = FormCreate
//     object Label1: TLabel ... end
//   end
namespace hapchigi::vcl::layout {

using Identifier = std::string;
using Set = std::vector<std::string>;

class Value {
public:
    Value(long long number) : data_(number) {}
    Value(UnicodeString text) : data_(std::move(text)) {}
    Value(Identifier identifier) : data_(std::move(identifier)) {}
    Value(Set members) : data_(std::move(members)) {}

    // Each throws an Exception naming what was expected when the value is of another kind.
    int as_int() const;
    const UnicodeString& as_string() const;
    const Identifier& as_identifier() const;
    bool as_bool() const;
    const Set& as_set() const;

private:
    std::variant<long long, UnicodeString, Identifier, Set> data_;
};

struct Property {
    std::string name; // dotted for nested ones: Font.Height
    Value value;
};

struct Object {
    std::string name;
    std::string class_name;
    std::vector<Property> properties;
    std::vector<Object> children;
};

// Throws an Exception with the line number when the text is not a layout.
Object parse(const std::string& utf8_text);
// Reads a layout from a file or a compiled-in resource (":/...").
Object load(const UnicodeString& path);

} // namespace hapchigi::vcl::layout
