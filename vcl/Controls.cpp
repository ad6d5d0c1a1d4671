/*
 * Wraps a Qt widget as a control whose position, size and enabled state are not copied but read
 * from and written to the widget through lambdas. The constructor tags the widget with its
 * control, which lets of() find one from the other, and attaches an event filter that turns mouse
 * and key presses into handler calls and feeds the drag tracker. When a layout is applied,
 * set_property and bind_event pick the member by name and throw on a name they do not know.
 */
#include "vcl/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "vcl/drag.h"
#include "vcl/handler_call.h"
#include "vcl/layout.h"
#include "vcl/published.h"

namespace {

constexpr char control_property[] = "hapchigi.vcl.control";

// Buttons without a case, such as side buttons, are reported as mbLeft. The drag code tests Qt's
// own button instead, so they arm no drag.
TMouseButton mouse_button(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

TShiftState key_state(Qt::KeyboardModifiers keys) {
    TShiftState shift;
    if (keys & Qt::ShiftModifier)
        shift << ssShift;
    if (keys & Qt::AltModifier)
        shift << ssAlt;
    if (keys & Qt::ControlModifier)
        shift << ssCtrl;
    return shift;
}

TShiftState shift_state(const QMouseEvent& event) {
    TShiftState shift = key_state(event.modifiers());
    const auto buttons = event.buttons();
    if (buttons & Qt::LeftButton)
        shift << ssLeft;
    if (buttons & Qt::RightButton)
        shift << ssRight;
    if (buttons & Qt::MiddleButton)
        shift << ssMiddle;
    return shift;
}

// The virtual-key codes of the keys a handler may want; others raise no OnKeyDown.
WORD virtual_key(int key) {
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    default:
        // Qt numbers the letter keys in sequence from Key_A, so Key_C gives 'A' + 2, which is 'C'.
        // 0 stands for a key without a code here.
        return key >= Qt::Key_A && key <= Qt::Key_Z ? static_cast<WORD>('A' + (key - Qt::Key_A))
                                                    : 0;
    }
}

// Raises OnMouseDown and runs the automatic drag from the client widget's mouse events, and
// raises OnKeyDown for the keys pressed while the control has the focus.
class ControlInput : public QObject {
public:
    // The filter is a child of client, so Qt deletes it with that widget. Where the two widgets
    // differ, both are watched: the pointer acts on the client, but the focus can be on the outer
    // widget.
    ControlInput(TControl* control, QWidget* widget, QWidget* client)
        : QObject(client), control_(control), client_(client) {
        client->installEventFilter(this);
        if (widget != client)
            widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            return key_press(static_cast<const QKeyEvent&>(*event));
        if (watched != client_)
            return false;
        auto& tracker = hapchigi::vcl::DragTracker::instance();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            tracker.cancel();
            const QPoint at = mouse.position().toPoint();
            const bool handled = hapchigi::vcl::call_handler([&] {
                if (control_->OnMouseDown)
                    control_->OnMouseDown(control_, mouse_button(mouse.button()),
                                          shift_state(mouse), at.x(), at.y());
            });
            // A handler that throws leaves handled false, and no drag is armed. DragMode is read
            // after the handler, so a change made there already applies to this press.
            if (handled && mouse.button() == Qt::LeftButton && control_->DragMode == dmAutomatic)
                tracker.arm(control_, mouse.globalPosition().toPoint());
            return false;
        }
        case QEvent::MouseMove:
            // Once this control has armed the tracker its moves are swallowed, even before the
            // drag starts, so the widget does not act on them too.
            if (!tracker.armed_by(control_))
                return false;
            tracker.move(static_cast<const QMouseEvent&>(*event).globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            if (mouse.button() != Qt::LeftButton || !tracker.armed_by(control_))
                return false;
            // Read before release() is called. A press that never became a drag returns false, and
            // the widget sees an ordinary release; a real drag keeps the release from it.
            const bool dragged = tracker.started();
            tracker.release(mouse.globalPosition().toPoint());
            return dragged;
        }
        default:
            return false;
        }
    }

private:
    // True when a handler took the key.
    bool key_press(const QKeyEvent& press) {
        WORD key = virtual_key(press.key());
        if (key == 0 || !control_->OnKeyDown)
            return false;
        // The handler gets key by reference. Since 0 was turned away above, 0 afterwards means the
        // handler took the key, and returning true stops Qt from passing it to the widget.
        hapchigi::vcl::call_handler(
            [&] { control_->OnKeyDown(control_, key, key_state(press.modifiers())); });
        return key == 0;
    }

    TControl* control_;
    QObject* client_;
};

} // namespace

TControl::TControl(TComponent* Owner, QWidget* widget, QWidget* client)
    : TComponent(Owner),
      Left([this] { return widget_->x(); }, [this](int x) { widget_->move(x, widget_->y()); }),
      Top([this] { return widget_->y(); }, [this](int y) { widget_->move(widget_->x(), y); }),
      Width([this] { return widget_->width(); },
            [this](int width) { widget_->resize(width, widget_->height()); }),
      Height([this] { return widget_->height(); },
             [this](int height) { widget_->resize(widget_->width(), height); }),
      Handle([this] { return widget_.data(); }),
      Enabled([this] { return widget_->isEnabled(); },
              [this](bool enabled) { widget_->setEnabled(enabled); }),
      AccessibleName([this] { return UnicodeString(widget_->accessibleName()); },
                     [this](const UnicodeString& name) {
                         widget_->setAccessibleName(static_cast<QString>(name));
                     }),
      widget_(widget), client_(client ? client : widget) {
    // Stored as a void* made from a TControl*, the very type of() casts back to; a pointer of a
    // derived type stored here could come back wrong.
    widget_->setProperty(control_property, QVariant::fromValue<void*>(this));
    new ControlInput(this, widget_, client_);
}

TControl::~TControl() {
    // The tracker is told first, while the control still exists. widget_ is a QPointer and turns
    // null if Qt has already deleted the widget with its parent, so the delete then does nothing.
    hapchigi::vcl::DragTracker::instance().forget(this);
    delete widget_.data();
}

// The tag sits on the control's main widget, so a search that starts at a viewport or other inner
// widget climbs to it. Null when no widget up the chain has a tag.
TControl* TControl::of(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (const QVariant control = widget->property(control_property); control.isValid())
            return static_cast<TControl*>(control.value<void*>());
    return nullptr;
}

void TControl::SetParent(TControl* parent) {
    // Qt hides a widget when its parent changes, hence the show(), which also undoes an earlier
    // hide. A null parent leaves the widget hidden, as a window of its own.
    widget_->setParent(parent ? parent->client_widget() : nullptr);
    if (parent)
        widget_->show();
}

void TControl::SetFocus() {
    widget_->setFocus(Qt::OtherFocusReason);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = static_cast<bool>(OnDragOver);
    if (OnDragOver)
        OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop)
        OnDragDrop(this, Source, X, Y);
}

void TControl::apply_font() {
    // An empty QFont clears the widget's own font, so it follows its parent's again.
    widget_->setFont(own_font_ ? Font.to_qfont() : QFont());
}

void TControl::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    if (name == "Left")
        Left = value.as_int();
    else if (name == "Top")
        Top = value.as_int();
    else if (name == "Width")
        Width = value.as_int();
    else if (name == "Height")
        Height = value.as_int();
    else if (name == "TabOrder")
        TabOrder = value.as_int();
    else if (name == "AccessibleName")
        AccessibleName = value.as_string();
    else if (name == "Visible")
        widget_->setVisible(value.as_bool());
    else if (name == "DragMode")
        DragMode = value.as_identifier() == "dmAutomatic" ? dmAutomatic : dmManual;
    else if (name == "ParentFont") {
        own_font_ = !value.as_bool();
        apply_font();
    } else if (name.starts_with("Font.")) {
        const std::string part = name.substr(5);
        if (part == "Name")
            Font.Name = value.as_string();
        else if (part == "Height")
            Font.Height = value.as_int();
        else if (part == "Style") {
            const auto& styles = value.as_set();
            const auto has = [&](const char* style) {
                return std::ranges::count(styles, style) > 0;
            };
            // The set replaces the style as a whole: [fsBold] turns bold on and the other three
            // off.
            Font.Bold = has("fsBold");
            Font.Italic = has("fsItalic");
            Font.Underline = has("fsUnderline");
            Font.StrikeOut = has("fsStrikeOut");
        } else if (part != "Charset" &&
                   part != "Color") // text is Unicode and in the theme's colour
            throw Exception(UnicodeString("layout: no property ") + name);
        // Reached for Charset and Color too: they change nothing in Font, but still switch the
        // control to its own font.
        own_font_ = true;
        apply_font();
    } else if (name != "ImeName") // the desktop chooses the input method
        throw Exception(UnicodeString("layout: no property ") + name);
}

void TControl::bind_event(const std::string& name, const hapchigi::vcl::PublishedMethod& method,
                          TObject* form) {
    if (name == "OnClick")
        OnClick = method.bind<TNotifyEvent>(form);
    else if (name == "OnMouseDown")
        OnMouseDown = method.bind<TMouseEvent>(form);
    else if (name == "OnDragOver")
        OnDragOver = method.bind<TDragOverEvent>(form);
    else if (name == "OnDragDrop")
        OnDragDrop = method.bind<TDragDropEvent>(form);
    else if (name == "OnKeyDown")
        OnKeyDown = method.bind<TKeyEvent>(form);
    else
        throw Exception(UnicodeString("layout: no event ") + name);
}
