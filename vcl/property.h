#pragma once

#include <functional>
#include <utility>

namespace hapchigi::vcl {

// Reads and writes that look like plain fields to callers (Edit1->Text = path;) but go
// through the owner, which has to keep a widget in step. The owner is never copied,
// so the captured accessors stay valid for the property's whole life.
template <class T> class Property {
public:
    Property(std::function<T()> get, std::function<void(const T&)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    Property(const Property&) = delete;

    operator T() const { return get_(); }
    Property& operator=(const T& value) {
        set_(value);
        return *this;
    }
    Property& operator=(const Property& other) { return *this = other.get_(); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
};

template <class T> class ReadOnlyProperty {
public:
    explicit ReadOnlyProperty(std::function<T()> get) : get_(std::move(get)) {}
    ReadOnlyProperty(const ReadOnlyProperty&) = delete;
    ReadOnlyProperty& operator=(const ReadOnlyProperty&) = delete;

    operator T() const { return get_(); }

private:
    std::function<T()> get_;
};

// Read-only array property: Items->Strings[i].
template <class T> class IndexedProperty {
public:
    explicit IndexedProperty(std::function<T(int)> get) : get_(std::move(get)) {}
    IndexedProperty(const IndexedProperty&) = delete;
    IndexedProperty& operator=(const IndexedProperty&) = delete;

    T operator[](int index) const { return get_(index); }

private:
    std::function<T(int)> get_;
};

} // namespace hapchigi::vcl
