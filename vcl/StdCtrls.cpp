#include "vcl/StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "vcl/handler_call.h"
#include "vcl/layout.h"

namespace {

// Every entry of a list box is as high as the box's ItemHeight says.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    explicit FixedHeightDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

    int height = 13;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height};
    }
};

// WCAG's contrast ratio of two colours, from their relative luminance.
double contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double first = luminance(one), second = luminance(other);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// A colour as it shows over a background, its transparency resolved.
QColor over(const QColor& colour, const QColor& background) {
    const double alpha = colour.alphaF();
    return QColor::fromRgbF(colour.redF() * alpha + background.redF() * (1 - alpha),
                            colour.greenF() * alpha + background.greenF() * (1 - alpha),
                            colour.blueF() * alpha + background.blueF() * (1 - alpha));
}

// The faint colour of a hint, taken towards the text colour as far as it must be for the
// 4.5:1 that text of its size needs against the background.
QColor readable_faint(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor text = over(palette.color(QPalette::Text), base);
    const QColor faint = over(palette.color(QPalette::PlaceholderText), base);
    QColor readable = faint;
    for (double share = 0.1; contrast(readable, base) < 4.5 && share <= 1.0; share += 0.1)
        readable.setRgbF(faint.redF() + (text.redF() - faint.redF()) * share,
                         faint.greenF() + (text.greenF() - faint.greenF()) * share,
                         faint.blueF() + (text.blueF() - faint.blueF()) * share);
    return readable;
}

// A list that says what to do with it while it is empty, shows where it has the focus
// when no entry does, and marks where a dragged entry will land.
class HintedListWidget : public QListWidget {
public:
    QString hint;
    int mark_row = -1; // none
    bool mark_after = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        QPainter painter(viewport());
        if (count() == 0 && !hint.isEmpty()) {
            painter.setPen(readable_faint(palette()));
            painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                             Qt::AlignCenter | Qt::TextWordWrap, hint);
        }
        if (hasFocus() && !currentIndex().isValid()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
        }
        if (mark_row >= 0 && mark_row < count()) {
            const QRect entry = visualItemRect(item(mark_row));
            const int y = mark_after ? entry.bottom() : entry.top();
            painter.setPen(QPen(palette().color(QPalette::Text), 2));
            painter.drawLine(0, y, viewport()->width(), y);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QListWidget::focusInEvent(event);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        viewport()->update();
    }
};

// The widget's text as a property: labels and buttons call it Caption, edits Text.
template <class Widget> hapchigi::vcl::Property<UnicodeString> text_of(Widget* widget) {
    return {[widget] { return UnicodeString(widget->text()); },
            [widget](const UnicodeString& text) { widget->setText(static_cast<QString>(text)); }};
}

} // namespace

TLabel::TLabel(TComponent* Owner) : TLabel(Owner, new QLabel) {}

TLabel::TLabel(TComponent* Owner, QLabel* widget)
    : TControl(Owner, widget), Caption(text_of(widget)),
      FocusControl([this] { return focus_control_; },
                   [this](TControl* const& control) {
                       focus_control_ = control;
                       label_->setBuddy(control ? control->widget() : nullptr);
                   }),
      label_(widget) {
    label_->setTextFormat(Qt::PlainText);
}

void TLabel::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    if (name == "Caption")
        Caption = value.as_string();
    else
        TControl::set_property(name, value);
}

TButton::TButton(TComponent* Owner) : TButton(Owner, new QPushButton) {}

TButton::TButton(TComponent* Owner, QPushButton* widget)
    : TControl(Owner, widget), Caption(text_of(widget)), button_(widget) {
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
    // Enter presses the button that has the focus, as Space does.
    button_->setAutoDefault(true);
}

void TButton::Click() {
    hapchigi::vcl::call_handler([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    if (name == "Caption")
        Caption = value.as_string();
    else
        TControl::set_property(name, value);
}

TEdit::TEdit(TComponent* Owner) : TEdit(Owner, new QLineEdit) {}

TEdit::TEdit(TComponent* Owner, QLineEdit* widget)
    : TControl(Owner, widget), Text(text_of(widget)), edit_(widget) {}

void TEdit::Clear() {
    edit_->clear();
}

void TEdit::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    if (name == "Text")
        Text = value.as_string();
    else
        TControl::set_property(name, value);
}

void TListBoxStrings::Clear() {
    list_->clear();
}

void TListBoxStrings::Delete(int Index) {
    if (Index < 0 || Index >= GetCount())
        throw EListError(Index);
    bool selected = list_->item(Index)->isSelected();
    delete list_->takeItem(Index);
    // A list box that loses its selected string selects none, not the one that slides up.
    if (selected)
        list_->setCurrentRow(-1);
}

void TListBoxStrings::Insert(int Index, const UnicodeString& S) {
    if (Index == -1)
        Index = GetCount();
    if (Index < 0 || Index > GetCount())
        throw EListError(Index);
    list_->insertItem(Index, static_cast<QString>(S));
    // An entry too long for the box is cut in the middle; the tip shows it whole.
    list_->item(Index)->setToolTip(static_cast<QString>(S));
}

void TListBoxStrings::BeginUpdate() {
    if (updating_++ == 0)
        list_->setUpdatesEnabled(false);
}

void TListBoxStrings::EndUpdate() {
    if (--updating_ == 0)
        list_->setUpdatesEnabled(true);
}

int TListBoxStrings::GetCount() const {
    return list_->count();
}

UnicodeString TListBoxStrings::Get(int Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError(Index);
    return list_->item(Index)->text();
}

TListBox::TListBox(TComponent* Owner) : TListBox(Owner, new HintedListWidget) {}

TListBox::TListBox(TComponent* Owner, QListWidget* widget)
    : TControl(Owner, widget, widget->viewport()), Items(&strings_),
      ItemHeight(
          [this] { return static_cast<FixedHeightDelegate*>(list_->itemDelegate())->height; },
          [this](int height) {
              static_cast<FixedHeightDelegate*>(list_->itemDelegate())->height = height;
              list_->doItemsLayout();
          }),
      ItemIndex(
          [this] {
              const auto selected = list_->selectedItems();
              return selected.isEmpty() ? -1 : list_->row(selected.front());
          },
          [this](int index) { list_->setCurrentRow(index); }),
      TextHint([this] { return UnicodeString(static_cast<HintedListWidget*>(list_)->hint); },
               [this](const UnicodeString& hint) {
                   static_cast<HintedListWidget*>(list_)->hint = static_cast<QString>(hint);
                   list_->setAccessibleDescription(static_cast<QString>(hint));
                   list_->viewport()->update();
               }),
      list_(widget), strings_(widget) {
    list_->setItemDelegate(new FixedHeightDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setTextElideMode(Qt::ElideMiddle);
}

void TListBox::SetInsertMark(int Index, bool After) {
    auto* list = static_cast<HintedListWidget*>(list_);
    if (list->mark_row == Index && list->mark_after == After)
        return;
    list->mark_row = Index;
    list->mark_after = After;
    list_->viewport()->update();
}

int TListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
    const QPoint point(Pos.X, Pos.Y);
    if (!list_->viewport()->rect().contains(point))
        return -1;
    if (const QListWidgetItem* item = list_->itemAt(point))
        return list_->row(item);
    return Existing ? -1 : Items->Count;
}

void TListBox::set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) {
    if (name == "ItemHeight")
        ItemHeight = value.as_int();
    else if (name == "TextHint")
        TextHint = value.as_string();
    else if (name == "MultiSelect" || name == "ExtendedSelect") {
        if (value.as_bool())
            list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else if (name == "Sorted")
        list_->setSortingEnabled(value.as_bool());
    else
        TControl::set_property(name, value);
}
