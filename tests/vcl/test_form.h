/*
 * A form on which tests can observe layout loading, event binding and message dispatch. The
 * constructor registers fields and methods by name in class_, and form_class() hands that table to
 * the base class. The handlers append to log, so a test can check what ran and in which order.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/published.h"

// A small form class with its own layout and a one-entry message map, as a program
// would write it.
class TTestForm : public TForm {
public:
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    // The entry tells whether Button1 was already bound when the handler ran.
    void FormCreate(TObject*) { log.push_back(Button1 ? "create, controls bound" : "create"); }
    void Button1Click(TObject*) {
        log.push_back("click");
        if (on_click)
            on_click();
    }
    void WMDropFiles(TWMDropFiles& Message) {
        log.push_back("drop " + std::to_string(reinterpret_cast<WPARAM>(Message.Drop)));
        // An arbitrary non-zero answer, so a sender can tell that this handler replied.
        Message.Result = 7;
    }

    // class_ is built after the TForm base, so the base constructor cannot use it yet. WrongShape
    // registers a handler that takes a message record instead of a sender.
    explicit TTestForm(UnicodeString layout = u":/test_form.dfm")
        : TForm(nullptr), class_(hapchigi::vcl::FormClass(std::move(layout))
                                     .field("Edit1", &TTestForm::Edit1)
                                     .field("Button1", &TTestForm::Button1)
                                     .method("FormCreate", &TTestForm::FormCreate)
                                     .method("Button1Click", &TTestForm::Button1Click)
                                     .method("WrongShape", &TTestForm::WMDropFiles)) {}

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_DROPFILES, TWMDropFiles, WMDropFiles)
    END_MESSAGE_MAP(TForm)

    std::vector<std::string> log;
    std::function<void()> on_click;

protected:
    const hapchigi::vcl::FormClass* form_class() const override { return &class_; }

private:
    hapchigi::vcl::FormClass class_;
};
