/*
 * Registers handlers with DispatchObject in its constructor, so that tests can call its members by
 * name and see a result, a changed field or an exception.
 */
#pragma once

#include <stdexcept>
#include <string>

#include "com/dispatch_object.h"

namespace hapchigi::com::testing {

// A small server with one member of each kind, and one that always fails.
class Calculator : public DispatchObject {
public:
    Calculator() : DispatchObject(u"Calculator") {
        method(u"Add", 2, 3, [](const Arguments& args) {
            // An optional argument that is not given counts as 0, so Add(2, 3) is 5 and Add(2, 3,
            // 4) is 9.
            const LONG third = args.has(2) ? args.integer(2) : 0;
            return OwnedVariant::integer(args.integer(0) + args.integer(1) + third);
        });
        method(u"Greet", 1, 1, [](const Arguments& args) {
            return OwnedVariant::string(u"hello " + args.string(0));
        });
        method(u"Fail", 0, 0, [](const Arguments&) -> OwnedVariant {
            throw std::runtime_error("deck.pptx: not a presentation package");
        });
        getter(u"Name", [this] { return OwnedVariant::string(name_); });
        setter(u"Name", [this](const Arguments& args) { name_ = args.string(0); });
        setter(u"Flag", [this](const Arguments& args) { flag_ = args.boolean(0); });
    }

    std::u16string name_ = u"calc";
    // Flag has a setter but no getter, so tests read this field directly.
    bool flag_ = false;
};

} // namespace hapchigi::com::testing
