#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace hapchigi::opc {

// A relationship's type or a part's content type. The types of the parts most packages hold
// are kept once, in a table, and only pointed at; any other is held as its own text. A
// presentation of thousands of slides has tens of thousands of relationships and content
// types, and each of their texts, of some seventy bytes, was a block of memory of its own.
class TypeString {
public:
    TypeString() = default;
    TypeString(std::string_view text);
    TypeString(const char* text) : TypeString(std::string_view(text)) {}
    TypeString(const std::string& text) : TypeString(std::string_view(text)) {}
    TypeString(const TypeString& other);
    TypeString& operator=(const TypeString& other);
    TypeString(TypeString&&) noexcept = default;
    TypeString& operator=(TypeString&&) noexcept = default;

    std::string_view view() const noexcept {
        return known_ ? *known_ : own_ ? std::string_view(*own_) : std::string_view();
    }
    operator std::string_view() const noexcept { return view(); }
    std::string str() const { return std::string(view()); }
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return view().empty(); }
    // Whether the text is one of the table's, held without a block of its own.
    bool known() const noexcept { return known_ != nullptr; }

    friend bool operator==(const TypeString& a, const TypeString& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const TypeString& a, std::string_view b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const TypeString& a, const std::string& b) noexcept {
        return a.view() == b;
    }
    friend bool operator==(const TypeString& a, const char* b) noexcept { return a.view() == b; }

private:
    // One or the other, or neither for no text: two pointers, as a relationship holds one.
    const std::string_view* known_ = nullptr;
    std::unique_ptr<const std::string> own_;
};

} // namespace hapchigi::opc
