#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>

#include "vcl/Classes.h"

namespace hapchigi::vcl {

// A handler a layout can name: a member function of a form class, bound to one form
// object when the layout is applied.
class PublishedMethod {
public:
    template <class Form, class... Args>
    PublishedMethod(std::string name, void (Form::*method)(Args...))
        : name_(std::move(name)),
          binder_(std::function<std::function<void(Args...)>(TObject*)>([method](TObject* self) {
              auto* form = static_cast<Form*>(self);
              return std::function<void(Args...)>(
                  [form, method](Args... args) { (form->*method)(std::forward<Args>(args)...); });
          })) {}

    // Throws when the handler's parameters do not fit the event.
    template <class Event> Event bind(TObject* form) const {
        const auto* binder = std::any_cast<std::function<Event(TObject*)>>(&binder_);
        if (!binder)
            throw Exception(UnicodeString("handler ") + name_ + " does not fit the event");
        return (*binder)(form);
    }

private:
    std::string name_;
    std::any binder_;
};

// What a form class makes known to its layout: where the layout is, the fields that
// receive the controls it creates, and the handlers its events may name.
class FormClass {
public:
    explicit FormClass(UnicodeString layout) : layout_(std::move(layout)) {}

    template <class Form, class Control>
    FormClass&& field(const std::string& name, Control* Form::*member) && {
        fields_[name] = [member, name](TObject* self, TComponent* component) {
            auto* control = dynamic_cast<Control*>(component);
            if (!control)
                throw Exception(UnicodeString("layout: ") + name + " has the wrong class");
            static_cast<Form*>(self)->*member = control;
        };
        return std::move(*this);
    }

    template <class Form, class... Args>
    FormClass&& method(const std::string& name, void (Form::*member)(Args...)) && {
        methods_.insert_or_assign(name, PublishedMethod(name, member));
        return std::move(*this);
    }

    const UnicodeString& layout() const noexcept { return layout_; }
    // Throws when the class publishes no handler of that name.
    const PublishedMethod& find_method(const std::string& name) const;
    // Stores the component in the field of that name, if the class has one.
    void bind_field(TObject* form, const std::string& name, TComponent* component) const;

private:
    UnicodeString layout_;
    std::map<std::string, std::function<void(TObject*, TComponent*)>> fields_;
    std::map<std::string, PublishedMethod> methods_;
};

} // namespace hapchigi::vcl
