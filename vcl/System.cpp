#include "vcl/System.h"

#include <QString>
#include <vector>

namespace {
std::vector<UnicodeString>& command_line() {
    static std::vector<UnicodeString> arguments;
    return arguments;
}
} // namespace

void hapchigi::vcl::set_command_line(int argc, const char* const* argv) {
    command_line().assign(argv, argv + argc);
}

int ParamCount() {
    return command_line().empty() ? 0 : static_cast<int>(command_line().size()) - 1;
}

UnicodeString ParamStr(int Index) {
    if (Index < 0 || Index >= static_cast<int>(command_line().size()))
        return {};
    return command_line()[static_cast<std::size_t>(Index)];
}

UnicodeString::UnicodeString(const char16_t* text) {
    if (text)
        text_ = text;
}

UnicodeString::UnicodeString(const QString& text) : text_(text.toStdU16String()) {}

UnicodeString::UnicodeString(const char* utf8)
    : text_(utf8 ? QString::fromUtf8(utf8).toStdU16String() : std::u16string{}) {}

UnicodeString::operator QString() const {
    return QString::fromStdU16String(text_);
}

UnicodeString UnicodeString::SubString(int index, int count) const {
    if (index < 1)
        index = 1;
    if (count <= 0 || index > Length())
        return {};
    return UnicodeString(
        text_.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

int UnicodeString::Pos(const UnicodeString& text) const {
    const auto at = text_.find(text.text_);
    return at == std::u16string::npos ? 0 : static_cast<int>(at) + 1;
}

int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const {
    const auto at = text_.find_last_of(delimiters.text_);
    return at == std::u16string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string UnicodeString::utf8() const {
    return QString::fromStdU16String(text_).toStdString();
}
