#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "vcl/Controls.h"
#include "vcl/Messages.h"

class QApplication;

namespace hapchigi::vcl {
class FormClass;
}

enum TBorderStyle { bsNone, bsSingle, bsSizeable };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize };

class TForm : public TControl {
public:
    // Takes its layout from the form class once construction has finished.
    explicit TForm(TComponent* Owner);
    // A form without a layout (the platform's CreateNew).
    TForm(TComponent* Owner, int Dummy);
    ~TForm() override;

    hapchigi::vcl::Property<UnicodeString> Caption;
    hapchigi::vcl::Property<int> ClientWidth;
    hapchigi::vcl::Property<int> ClientHeight;
    TNotifyEvent OnCreate;

    void Show();
    // Moves the focus to the next control in tab order, or the previous; the first one
    // gets it when none of the form's controls has it.
    bool SelectNext(bool GoForward);
    // Every window message to the form passes here on its way to Dispatch.
    virtual void WndProc(TMessage& Message);

    // Completes construction, as the platform does after the constructors have run:
    // applies the class's layout, binds fields and handlers, then raises OnCreate.
    void AfterConstruction();

    void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) override;
    void bind_event(const std::string& name, const hapchigi::vcl::PublishedMethod& method,
                    TObject* form) override;

protected:
    // A form class with a layout overrides this; a plain TForm has none.
    virtual const hapchigi::vcl::FormClass* form_class() const { return nullptr; }

private:
    void apply_window_flags();

    bool has_layout_;
    std::vector<TControl*> tab_order_;
    bool resizable_ = true;
    std::vector<TBorderIcon> border_icons_{biSystemMenu, biMinimize, biMaximize};
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Brings up the platform: the GUI application object (unless the process has one
    // already), the application icon, and the registered initialisation steps.
    void Initialize();
    // Creates a form owned by the application and stores it in *Reference before it
    // runs its OnCreate; the first form created becomes the main form.
    template <class Form> void CreateForm(Form** Reference) {
        auto* form = new Form(this);
        *Reference = form;
        form->AfterConstruction();
        if (!MainForm)
            MainForm = form;
    }
    // Shows the main form and runs the message loop until it is closed.
    void Run();
    // Handles every message waiting in the queue, then returns.
    void ProcessMessages();
    // The error display: a modal box with an error icon, the message, and Title on top.
    void ShowException(const Exception* E);
    // Shows the exception being handled; called from inside a catch block.
    void HandleException(TObject* Sender);

    // Shown on every message box.
    UnicodeString Title = u"hapchigi";
    // The main form always owns the taskbar entry on this platform.
    bool MainFormOnTaskBar = false;
    TForm* MainForm = nullptr;

    // Ends what Initialize began: the forms, the initialisation steps, and the GUI
    // application object, which must go before the process starts its exit.
    void shut_down();

private:
    std::unique_ptr<QApplication> own_app_;
};

extern TApplication* Application;

// Steps Initialize runs in the order registered, undone in reverse when the program
// ends, such as bringing up COM on the main thread.
class TInitialization {
public:
    TInitialization(std::function<void()> initialize, std::function<void()> finalize);
    ~TInitialization();
    TInitialization(const TInitialization&) = delete;
    TInitialization& operator=(const TInitialization&) = delete;

    std::function<void()> initialize;
    std::function<void()> finalize;
};

class TScreen : public TComponent {
public:
    TScreen();
    ~TScreen() override;

    // Any cursor but crDefault holds for the whole application until set back.
    hapchigi::vcl::Property<TCursor> Cursor;

private:
    TCursor cursor_ = crDefault;
};

extern TScreen* Screen;
