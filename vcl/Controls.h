#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "shell/Windows.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"

namespace hapchigi::vcl {
class PublishedMethod;
namespace layout {
class Value;
}
} // namespace hapchigi::vcl

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
enum TCursor : int { crDefault = 0, crHourGlass = -11 };

class TShiftState {
public:
    TShiftState() = default;
    TShiftState& operator<<(TShiftStateFlag flag) {
        bits_ |= 1u << flag;
        return *this;
    }
    bool Contains(TShiftStateFlag flag) const noexcept { return bits_ & (1u << flag); }
    friend bool operator==(const TShiftState&, const TShiftState&) = default;

private:
    unsigned bits_ = 0;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// Key is a virtual-key code; a handler that sets it to 0 has taken the key.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;

// The pointer moves this far in either direction before an armed drag starts.
inline constexpr int DragThreshold = 5;

// A control is a component with a Qt widget, which it owns.
class TControl : public TComponent {
public:
    // client is where client coordinates are counted: the viewport of a scrolling
    // control, else the widget itself.
    TControl(TComponent* Owner, QWidget* widget, QWidget* client = nullptr);
    ~TControl() override;

    hapchigi::vcl::Property<int> Left;
    hapchigi::vcl::Property<int> Top;
    hapchigi::vcl::Property<int> Width;
    hapchigi::vcl::Property<int> Height;
    hapchigi::vcl::ReadOnlyProperty<HWND> Handle;
    // A disabled control, and every control on a disabled form, takes no input.
    hapchigi::vcl::Property<bool> Enabled;
    // What a screen reader calls the control, where nothing on it says so.
    hapchigi::vcl::Property<UnicodeString> AccessibleName;
    TFont Font;
    TDragMode DragMode = dmManual;
    int TabOrder = -1;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TKeyEvent OnKeyDown;

    void SetParent(TControl* parent);
    void SetFocus();

    // A drag is over this control: Accept starts true when OnDragOver is set.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    virtual void DragDrop(TObject* Source, int X, int Y);

    QWidget* widget() const noexcept { return widget_; }
    QWidget* client_widget() const noexcept { return client_; }
    // The control standing for the widget or its nearest ancestor that has one.
    static TControl* of(QWidget* widget);

    // Applies one property of a layout; throws for a property the control does not have.
    virtual void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value);
    virtual void bind_event(const std::string& name, const hapchigi::vcl::PublishedMethod& method,
                            TObject* form);

private:
    void apply_font();

    QPointer<QWidget> widget_;
    QWidget* client_;
    bool own_font_ = false;
};
