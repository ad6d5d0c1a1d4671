/*
 * Implements component ownership and the string list. A component enters itself in its owner's
 * list when built and leaves it when destroyed, so either side may die first. TStrings builds Add
 * and Move from the virtual primitives, and TStringList supplies those over a vector, checking
 * each index before touching it.
 */
#include "vcl/Classes.h"

#include <algorithm>

EListError::EListError(int index)
    : Exception(UnicodeString(u"List index out of bounds (") + IntToStr(index) + u")") {}

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_)
        owner_->remove_component(this);
}

void TComponent::DestroyComponents() {
    // Looks at the list afresh each round, since every delete changes it and would invalidate an
    // iterator.
    while (!components_.empty())
        delete components_.back(); // its destructor takes it out of components_
}

void TComponent::remove_component(TComponent* component) {
    std::erase(components_, component);
}

TStrings::TStrings()
    : Count([this] { return GetCount(); }), Strings([this](int index) { return Get(index); }) {}

int TStrings::Add(const UnicodeString& S) {
    const int index = GetCount();
    Insert(index, S);
    return index;
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex)
        return;
    // The guard ends the update even when a call below throws.
    BeginUpdate();
    struct EndOnExit {
        TStrings* strings;
        ~EndOnExit() { strings->EndUpdate(); }
    } end_on_exit{this};
    // Reading first makes a bad CurIndex throw before anything is removed.
    const UnicodeString moved = Get(CurIndex);
    Delete(CurIndex);
    Insert(NewIndex, moved);
}

void TStringList::check_index(int index, int last_allowed) const {
    if (index < 0 || index > last_allowed)
        throw EListError(index);
}

void TStringList::Delete(int Index) {
    check_index(Index, GetCount() - 1);
    items_.erase(items_.begin() + Index);
}

void TStringList::Insert(int Index, const UnicodeString& S) {
    // The count itself is allowed here and means append; Delete and Get stop one lower, so an
    // empty list refuses them every index.
    check_index(Index, GetCount());
    items_.insert(items_.begin() + Index, S);
}

UnicodeString TStringList::Get(int Index) const {
    check_index(Index, GetCount() - 1);
    return items_[static_cast<std::size_t>(Index)];
}
