/*
 * Builds forms from their layouts and runs the application around them. A form's AfterConstruction
 * loads its layout, creates the controls, connects handlers and fields by name and then raises
 * OnCreate. Initialize makes the Qt application and runs the registered start-up steps, Run shows
 * the main form and enters the event loop, and shut_down takes down the components, the steps and
 * then the Qt application. Window messages and input handlers run through call_handler, which
 * shows an exception in a box instead of letting it escape into Qt's event loop.
 */
#include "vcl/Forms.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QShowEvent>
#include <QWidget>
#include <algorithm>

#include "com/registry.h"
#include "shell/window_message.h"
#include "vcl/StdCtrls.h"
#include "vcl/handler_call.h"
#include "vcl/layout.h"
#include "vcl/message_box.h"
#include "vcl/published.h"

namespace {

// A form's window: hands the window messages sent to it to the form.
class FormWidget : public QWidget {
protected:
    bool event(QEvent* event) override {
        if (event->type() != hapchigi::shell::WindowMessageEvent::type())
            return QWidget::event(event);
        auto& sent = static_cast<hapchigi::shell::WindowMessageEvent&>(*event);
        TMessage message{sent.message, sent.wparam, sent.lparam, 0};
        // The cast is null while the TForm part is not yet built or already destroyed; the message
        // then gets result 0.
        if (auto* form = dynamic_cast<TForm*>(TControl::of(this)))
            hapchigi::vcl::call_handler([&] { form->WndProc(message); });
        sent.result = message.Result;
        return true;
    }

    // Tab and Backtab follow the form's tab order, not Qt's focus chain.
    bool focusNextPrevChild(bool next) override {
        auto* form = dynamic_cast<TForm*>(TControl::of(this));
        return form && form->SelectNext(next);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // A window shown for the first time normally has no focus widget, so the first tab stop
        // gets the focus; a later show keeps the focus where it was.
        if (auto* form = dynamic_cast<TForm*>(TControl::of(this)); form && !focusWidget())
            form->SelectNext(true);
    }
};

TControl* create_control(const std::string& class_name, TComponent* owner) {
    if (class_name == "TLabel")
        return new TLabel(owner);
    if (class_name == "TButton")
        return new TButton(owner);
    if (class_name == "TEdit")
        return new TEdit(owner);
    if (class_name == "TListBox")
        return new TListBox(owner);
    throw Exception(UnicodeString("layout: unknown control class ") + class_name);
}

void apply_properties(TControl& control, const hapchigi::vcl::layout::Object& object,
                      const hapchigi::vcl::FormClass& form_class, TForm& form) {
    control.Name = object.name;
    for (const auto& [name, value] : object.properties) {
        // A name that starts with "On" is taken for an event, whose value names a method of the
        // form's class. The method is bound to the form even when a child control raises the
        // event.
        if (name.starts_with("On"))
            control.bind_event(name, form_class.find_method(value.as_identifier()), &form);
        else
            control.set_property(name, value);
    }
}

// Built on first use, so a static TInitialization in another source file can register before this
// file's own statics are constructed. Steps are kept in order of registration.
std::vector<TInitialization*>& initializations() {
    static std::vector<TInitialization*> steps;
    return steps;
}

std::vector<TInitialization*>& initialized() {
    static std::vector<TInitialization*> steps;
    return steps;
}

} // namespace

bool hapchigi::vcl::call_handler(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        Application->HandleException(Application);
        return false;
    }
}

const hapchigi::vcl::PublishedMethod&
hapchigi::vcl::FormClass::find_method(const std::string& name) const {
    const auto found = methods_.find(name);
    if (found == methods_.end())
        throw Exception(UnicodeString("layout: no handler named ") + name);
    return found->second;
}

void hapchigi::vcl::FormClass::bind_field(TObject* form, const std::string& name,
                                          TComponent* component) const {
    // Unlike a missing method, a missing field is no error: a component without one is still owned
    // by the form.
    if (const auto found = fields_.find(name); found != fields_.end())
        found->second(form, component);
}

TForm::TForm(TComponent* Owner) : TForm(Owner, 0) {
    has_layout_ = true;
}

TForm::TForm(TComponent* Owner, int)
    : TControl(Owner, new FormWidget),
      Caption([this] { return UnicodeString(widget()->windowTitle()); },
              [this](const UnicodeString& text) {
                  widget()->setWindowTitle(static_cast<QString>(text));
              }),
      ClientWidth([this] { return widget()->width(); }, [this](int width) { Width = width; }),
      ClientHeight([this] { return widget()->height(); }, [this](int height) { Height = height; }),
      has_layout_(false) {
    apply_window_flags();
}

TForm::~TForm() {
    if (Application->MainForm == this)
        Application->MainForm = nullptr;
    DestroyComponents(); // the controls' widgets go before the window that holds them
}

void TForm::Show() {
    widget()->show();
}

bool TForm::SelectNext(bool GoForward) {
    std::vector<QWidget*> stops;
    // Collected anew for each call, so controls disabled or hidden since the last one are skipped.
    // isVisibleTo ignores whether the form itself is shown yet.
    for (TControl* control : tab_order_)
        if (control->widget()->isEnabled() && control->widget()->isVisibleTo(widget()))
            stops.push_back(control->widget());
    if (stops.empty())
        return false;
    const auto current = std::ranges::find(stops, widget()->focusWidget());
    const auto size = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t next = GoForward ? 0 : size - 1;
    // Adding size keeps the remainder from going negative: with three stops, back from the first
    // is (0 - 1 + 3) % 3 = 2, and forward from the last is (2 + 1 + 3) % 3 = 0. When the focus is
    // on none of the stops, the first or the last one is taken.
    if (current != stops.end())
        next = ((current - stops.begin()) + (GoForward ? 1 : -1) + size) % size;
    stops[static_cast<std::size_t>(next)]->setFocus(GoForward ? Qt::TabFocusReason
                                                              : Qt::BacktabFocusReason);
    return true;
}

void TForm::WndProc(TMessage& Message) {
    Dispatch(&Message);
}

void TForm::AfterConstruction() {
    const hapchigi::vcl::FormClass* form_class = has_layout_ ? this->form_class() : nullptr;
    if (form_class) {
        const auto layout = hapchigi::vcl::layout::load(form_class->layout());
        apply_properties(*this, layout, *form_class, *this);
        std::vector<TControl*> tab_order;
        for (const auto& child : layout.children) {
            TControl* control = create_control(child.class_name, this);
            // Comes before the properties, because SetParent shows the control and would undo a
            // Visible = False.
            control->SetParent(this);
            apply_properties(*control, child, *form_class, *this);
            form_class->bind_field(this, child.name, control);
            // A control whose layout gives no TabOrder keeps -1 and is no tab stop.
            if (control->TabOrder >= 0)
                tab_order.push_back(control);
        }
        // Controls with equal TabOrder keep the layout's order: 1, 0, 1 becomes 0, the first 1,
        // the second 1.
        std::ranges::stable_sort(tab_order, {}, &TControl::TabOrder);
        tab_order_ = std::move(tab_order);
        // BorderStyle and BorderIcons were only recorded so far. They take effect here, once the
        // client size is also applied, so a form that cannot be resized is fixed at that size.
        apply_window_flags();
    }
    // Last, so that the handler finds the controls created and bound; a form without a layout gets
    // the call too.
    if (OnCreate)
        OnCreate(this);
}

void TForm::apply_window_flags() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    const auto has = [this](TBorderIcon icon) {
        return std::ranges::count(border_icons_, icon) > 0;
    };
    if (has(biSystemMenu))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (has(biMinimize))
        flags |= Qt::WindowMinimizeButtonHint;
    if (has(biMaximize) && resizable_)
        flags |= Qt::WindowMaximizeButtonHint;
    // Qt hides a window when its flags are set, so a form already on screen would have to be shown
    // again.
    widget()->setWindowFlags(flags);
    if (resizable_)
        widget()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        widget()->setFixedSize(widget()->size());
}

void TForm::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    const auto unsupported = [&] { throw Exception(UnicodeString("layout: unsupported ") + name); };
    // Values this code cannot honour throw instead of being dropped in silence, while Left, Top
    // and TextHeight are accepted and ignored. Other names not listed go on to TControl.
    if (name == "Caption")
        Caption = value.as_string();
    else if (name == "ClientWidth")
        ClientWidth = value.as_int();
    else if (name == "ClientHeight")
        ClientHeight = value.as_int();
    else if (name == "BorderStyle") {
        const auto& style = value.as_identifier();
        if (style != "bsSingle" && style != "bsSizeable")
            unsupported();
        resizable_ = style == "bsSizeable";
    } else if (name == "BorderIcons") {
        border_icons_.clear();
        for (const auto& icon : value.as_set()) {
            if (icon == "biSystemMenu")
                border_icons_.push_back(biSystemMenu);
            else if (icon == "biMinimize")
                border_icons_.push_back(biMinimize);
            else if (icon == "biMaximize")
                border_icons_.push_back(biMaximize);
            else
                unsupported();
        }
    } else if (name == "Color") {
        if (value.as_identifier() != "clBtnFace")
            unsupported();
        widget()->setBackgroundRole(QPalette::Button);
        widget()->setAutoFillBackground(true);
    } else if (name == "Position") {
        // The window manager places new windows; a designed place is not kept.
        if (value.as_identifier() != "poDefaultPosOnly")
            unsupported();
    } else if (name == "OldCreateOrder") {
        if (value.as_bool())
            unsupported();
    } else if (name == "PixelsPerInch") {
        if (value.as_int() != 96) // layouts are designed at 96 dpi; Qt scales from there
            unsupported();
    } else if (name != "Left" && name != "Top" && name != "TextHeight")
        TControl::set_property(name, value);
}

void TForm::bind_event(const std::string& name, const hapchigi::vcl::PublishedMethod& method,
                       TObject* form) {
    if (name == "OnCreate")
        OnCreate = method.bind<TNotifyEvent>(form);
    else
        TControl::bind_event(name, method, form);
}

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
    shut_down();
}

void TApplication::shut_down() {
    DestroyComponents(); // forms need the GUI application object to go away cleanly
    // Reverse order lets a step rely on earlier ones until its own finalizer has run. The list is
    // then cleared, so a second call finalizes nothing twice.
    for (auto step = initialized().rbegin(); step != initialized().rend(); ++step)
        if (std::ranges::count(initializations(), *step) && (*step)->finalize)
            (*step)->finalize();
    initialized().clear();
    own_app_.reset();
}

void TApplication::Initialize() {
    // An application object made elsewhere is used as it is and not owned, so shut_down leaves it
    // alone.
    if (!QCoreApplication::instance()) {
        // Qt keeps references to both for the application's whole life.
        static int argc = 1;
        static char name[] = "hapchigi";
        static char* argv[] = {name, nullptr};
        own_app_ = std::make_unique<QApplication>(argc, argv);
    }
    if (QFile::exists(":/MAINICON"))
        QApplication::setWindowIcon(QIcon(":/MAINICON"));
    for (TInitialization* step : initializations()) {
        // Steps that have run are skipped, so a second call runs those registered since. A step is
        // recorded after its initialize returns: one that throws is not finalized, and is tried
        // again at the next call.
        if (std::ranges::count(initialized(), step))
            continue;
        if (step->initialize)
            step->initialize();
        initialized().push_back(step);
    }
}

void TApplication::Run() {
    if (MainForm)
        MainForm->Show();
    QApplication::exec();
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TApplication::ShowException(const Exception* E) {
    hapchigi::vcl::show_message_box(
        {Title, E ? E->Message : UnicodeString(), hapchigi::vcl::BoxIcon::error});
}

void TApplication::HandleException(TObject*) {
    try {
        // Rethrows the exception being handled to learn its type, so this method must be called
        // from within a catch block; elsewhere the program would terminate.
        throw;
    } catch (const Exception& error) {
        ShowException(&error);
    } catch (const std::exception& error) {
        const Exception wrapped{UnicodeString(error.what())};
        ShowException(&wrapped);
    } catch (...) {
        const Exception unknown{UnicodeString()};
        ShowException(&unknown);
    }
}

TInitialization::TInitialization(std::function<void()> initialize, std::function<void()> finalize)
    : initialize(std::move(initialize)), finalize(std::move(finalize)) {
    initializations().push_back(this);
}

TInitialization::~TInitialization() {
    std::erase(initializations(), this);
    std::erase(initialized(), this);
}

TScreen::TScreen()
    : TComponent(nullptr), Cursor([this] { return cursor_; },
                                  [this](TCursor cursor) {
                                      // Qt keeps override cursors on a stack. Returning early on
                                      // an unchanged value means that setting crHourGlass twice
                                      // pushes one cursor, and a single crDefault takes it off.
                                      if (cursor == cursor_)
                                          return;
                                      if (cursor_ != crDefault)
                                          QGuiApplication::restoreOverrideCursor();
                                      cursor_ = cursor;
                                      if (cursor == crHourGlass)
                                          QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                                  }) {}

TScreen::~TScreen() = default;

namespace {
// The platform's own step: COM on the main thread, as a single-threaded apartment.
const TInitialization com_initialization([] { CoInitialize(nullptr); }, [] { CoUninitialize(); });
// Static objects in one file are destroyed in reverse order, so the application goes before
// com_initialization, which is still registered when the destructor calls shut_down.
TApplication application_instance;
TScreen screen_instance;
} // namespace

TApplication* Application = &application_instance;
TScreen* Screen = &screen_instance;
