#pragma once

#include "vcl/Controls.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* Owner);

    hapchigi::vcl::Property<UnicodeString> Caption;
    // The control the label names: a screen reader calls that control by the label's caption.
    hapchigi::vcl::Property<TControl*> FocusControl;

    void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) override;

private:
    TLabel(TComponent* Owner, QLabel* widget);

    TControl* focus_control_ = nullptr;
    QLabel* label_;
};

class TButton : public TControl {
public:
    explicit TButton(TComponent* Owner);

    hapchigi::vcl::Property<UnicodeString> Caption;
    void Click();

    void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) override;

private:
    TButton(TComponent* Owner, QPushButton* widget);

    QPushButton* button_;
};

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* Owner);

    hapchigi::vcl::Property<UnicodeString> Text;
    void Clear();

    void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) override;

private:
    TEdit(TComponent* Owner, QLineEdit* widget);

    QLineEdit* edit_;
};

// The entries of a list box, kept in its widget.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(QListWidget* list) : list_(list) {}

    void Clear() override;
    void Delete(int Index) override;
    // Index -1, like the count, appends.
    void Insert(int Index, const UnicodeString& S) override;
    // Nested updates repaint once, when the outermost ends.
    void BeginUpdate() override;
    void EndUpdate() override;

protected:
    int GetCount() const override;
    UnicodeString Get(int Index) const override;

private:
    QListWidget* list_;
    int updating_ = 0;
};

class TListBox : public TControl {
public:
    explicit TListBox(TComponent* Owner);

    TStrings* const Items;
    hapchigi::vcl::Property<int> ItemHeight;
    // The selected entry, -1 for none.
    hapchigi::vcl::Property<int> ItemIndex;
    // Shown faintly in the middle of the box while it has no entries.
    hapchigi::vcl::Property<UnicodeString> TextHint;

    void Clear() { Items->Clear(); }
    // The index of the entry whose rectangle holds the point, scanning from the topmost
    // visible one; -1 outside the client area. Below the last entry: -1 when Existing,
    // else the count.
    int ItemAtPos(const TPoint& Pos, bool Existing) const;
    // Draws a line where a dragged entry will land: below entry Index when After, else above
    // it. Index -1 takes the line away.
    void SetInsertMark(int Index, bool After);

    void set_property(const std::string& name, const hapchigi::vcl::layout::Value& value) override;

private:
    TListBox(TComponent* Owner, QListWidget* widget);

    QListWidget* list_;
    TListBoxStrings strings_;
};
