#pragma once

#include <vector>

#include "vcl/SysUtils.h"
#include "vcl/property.h"

class EListError : public Exception {
public:
    // The toolkit's one wording for a bad index: "List index out of bounds (%d)".
    explicit EListError(int index);
};

class TPersistent : public TObject {};

// Owns the components created with it as owner and frees them, newest first, when it dies.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const noexcept { return owner_; }
    UnicodeString Name;

protected:
    void DestroyComponents();

private:
    void remove_component(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};

// An ordered list of strings, whatever stores them. Count and Strings[] read like the
// fields of the original.
class TStrings : public TPersistent {
public:
    TStrings();

    virtual int Add(const UnicodeString& S);
    virtual void Clear() = 0;
    virtual void Delete(int Index) = 0;
    virtual void Insert(int Index, const UnicodeString& S) = 0;
    // Moves one entry as one update. NewIndex is counted before the entry is taken out.
    virtual void Move(int CurIndex, int NewIndex);

    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    hapchigi::vcl::ReadOnlyProperty<int> Count;
    hapchigi::vcl::IndexedProperty<UnicodeString> Strings;

protected:
    virtual int GetCount() const = 0;
    // Raises EListError for an index outside the list.
    virtual UnicodeString Get(int Index) const = 0;
};

class TStringList : public TStrings {
public:
    void Clear() override { items_.clear(); }
    void Delete(int Index) override;
    void Insert(int Index, const UnicodeString& S) override;

protected:
    int GetCount() const override { return static_cast<int>(items_.size()); }
    UnicodeString Get(int Index) const override;

private:
    void check_index(int index, int last_allowed) const;

    std::vector<UnicodeString> items_;
};
