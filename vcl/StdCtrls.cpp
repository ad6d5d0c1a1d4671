#include "vcl/StdCtrls.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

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

// A list that says what to do with it while it is empty.
class HintedListWidget : public QListWidget {
public:
    QString hint;

protected:
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        if (count() > 0 || hint.isEmpty())
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(8, 8, -8, -8),
                         Qt::AlignCenter | Qt::TextWordWrap, hint);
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
    : TControl(Owner, widget), Caption(text_of(widget)), label_(widget) {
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
                   list_->viewport()->update();
               }),
      list_(widget), strings_(widget) {
    list_->setItemDelegate(new FixedHeightDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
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
