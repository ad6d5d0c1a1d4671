#pragma once

#include <compare>
#include <ostream>
#include <string>
#include <string_view>

class QString;

// The UTF-16 text type every layer above the toolkit passes by value. Indices in its
// VCL-style members are 1-based, as callers written against the original expect.
class UnicodeString {
public:
    UnicodeString() = default;
    UnicodeString(const char16_t* text);
    UnicodeString(std::u16string text) : text_(std::move(text)) {}
    UnicodeString(std::u16string_view text) : text_(text) {}
    UnicodeString(const QString& text);
    // Narrow text is taken as UTF-8, the platform's ANSI code page here.
    UnicodeString(const char* utf8);
    UnicodeString(const std::string& utf8) : UnicodeString(utf8.c_str()) {}

    explicit operator QString() const;
    explicit operator std::u16string() const { return text_; }

    // Never null: an empty string still yields a terminated buffer.
    const char16_t* c_str() const noexcept { return text_.c_str(); }
    int Length() const noexcept { return static_cast<int>(text_.size()); }
    bool IsEmpty() const noexcept { return text_.empty(); }
    // Up to count characters from the 1-based index; empty when index lies past the end.
    UnicodeString SubString(int index, int count) const;
    // 1-based index of the first occurrence of text, 0 when absent.
    int Pos(const UnicodeString& text) const;
    // 1-based index of the last character that is one of delimiters, 0 when none.
    int LastDelimiter(const UnicodeString& delimiters) const;

    const std::u16string& u16() const noexcept { return text_; }
    std::string utf8() const;

    UnicodeString& operator+=(const UnicodeString& other) {
        text_ += other.text_;
        return *this;
    }
    friend UnicodeString operator+(UnicodeString left, const UnicodeString& right) {
        return left += right;
    }
    friend bool operator==(const UnicodeString&, const UnicodeString&) = default;
    friend std::strong_ordering operator<=>(const UnicodeString&, const UnicodeString&) = default;
    friend std::ostream& operator<<(std::ostream& out, const UnicodeString& text) {
        return out << text.utf8();
    }

private:
    std::u16string text_;
};

// Root of every toolkit class. Objects of the toolkit have identity, not value.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // Receives a window message record; a class's message map overrides it. Messages
    // that no map takes end here and are dropped.
    virtual void Dispatch(void* Message) { (void)Message; }
};

// The program's command line: ParamStr(0) is the program, 1 to ParamCount() its arguments.
int ParamCount();
UnicodeString ParamStr(int Index);

namespace hapchigi::vcl {
// Set once by the process entry, before the program starts.
void set_command_line(int argc, const char* const* argv);
} // namespace hapchigi::vcl

struct TPoint {
    int X = 0;
    int Y = 0;

    TPoint() = default;
    TPoint(int x, int y) : X(x), Y(y) {}
    friend bool operator==(const TPoint&, const TPoint&) = default;
};
