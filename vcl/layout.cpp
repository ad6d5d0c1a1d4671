// No library reads the text form a form designer writes; it is a small grammar of objects,
// properties and values, read here.
#include "vcl/layout.h"

#include <QFile>
#include <QString>
#include <cctype>

#include "vcl/SysUtils.h"

namespace hapchigi::vcl::layout {
namespace {

// Throws and never returns, so callers need no fallback result after it. The line given is the one
// reading had reached, which can lie below the mistake when blank lines were skipped first.
[[noreturn]] void fail(int line, const std::string& what) {
    throw Exception(UnicodeString("layout line ") + IntToStr(line) + u": " + UnicodeString(what));
}

// A recursive descent reader over one string: the methods share the position at_ and the line
// count line_, and each leaves at_ just past what it has read. There is no recovery, as the first
// mismatch throws through fail(). The text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    Object parse_document() {
        Object root = parse_object();
        skip_space();
        if (at_ < text_.size())
            fail(line_, "text after the last 'end'");
        return root;
    }

private:
    // Reads from the word "object" to its matching "end", calling itself for nested objects.
    // Properties and children go to separate lists, so each keeps its own order but not how the
    // two were interleaved.
    Object parse_object() {
        expect_word("object");
        Object object;
        object.name = word();
        skip_space();
        if (!take(':'))
            fail(line_, "':' expected after the object's name");
        object.class_name = word();
        for (;;) {
            const std::string next = word();
            if (next == "end")
                return object;
            if (next == "object") {
                // Steps back so that the nested call meets "object" itself. word() stops right
                // after the word's last character, so its length leads back to its start, and no
                // line break is crossed that line_ would have to uncount.
                at_ -= next.size();
                object.children.push_back(parse_object());
                continue;
            }
            std::string name = next;
            while (take('.'))
                name += "." + word();
            skip_space();
            if (!take('='))
                fail(line_, "'=' expected after " + name);
            object.properties.push_back({name, value()});
        }
    }

    // The first character settles the kind. Anything not a quote, '#', '[', '-' or digit is read
    // as an identifier, True and False included.
    Value value() {
        skip_space();
        if (at_ >= text_.size())
            fail(line_, "value expected");
        const char c = text_[at_];
        if (c == '\'' || c == '#')
            return string_value();
        if (c == '[')
            return set_value();
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            return number();
        return Value(Identifier(word()));
    }

    // Quoted runs ('' stands for a quote) and #code characters, written side by side.
    Value string_value() {
        std::u16string text;
        for (;;) {
            if (take('\'')) {
                std::string run;
                for (;;) {
                    if (at_ >= text_.size() || text_[at_] == '\n')
                        fail(line_, "unterminated string");
                    if (text_[at_] == '\'') {
                        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                            run += '\'';
                            at_ += 2;
                            continue;
                        }
                        ++at_;
                        break;
                    }
                    run += text_[at_++];
                }
                // Decoded a whole run at a time, because a UTF-8 character may take several bytes.
                text += QString::fromUtf8(run).toStdU16String();
            } else if (take('#')) {
                const long long code = digits();
                if (code > 0xFFFF)
                    fail(line_, "character code out of range");
                // Each code is one UTF-16 unit, so a character above 0xFFFF needs two codes in a
                // row.
                text += static_cast<char16_t>(code);
            } else {
                return Value(UnicodeString(std::move(text)));
            }
        }
    }

    // Keeps the members in written order, repeats included. [] gives an empty set, but a comma
    // before ']' fails in word().
    Value set_value() {
        take('[');
        Set members;
        skip_space();
        if (take(']'))
            return Value(std::move(members));
        for (;;) {
            members.push_back(word());
            skip_space();
            if (take(']'))
                return Value(std::move(members));
            if (!take(','))
                fail(line_, "',' or ']' expected in a set");
        }
    }

    // The sign must touch the digits. The range is symmetric, -2147483647 to 2147483647, since
    // digits() limits the magnitude before the sign is applied.
    Value number() {
        const bool negative = take('-');
        const long long magnitude = digits();
        return Value(negative ? -magnitude : magnitude);
    }

    long long digits() {
        long long value = 0;
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + (text_[at_++] - '0');
            // Tested after each digit, so value cannot overflow long long however many digits
            // follow.
            if (value > 0x7fffffff)
                fail(line_, "number out of range");
        }
        if (at_ == start)
            fail(line_, "digits expected");
        return value;
    }

    // Skips space before the word but not after it, so callers skip again before looking for
    // punctuation. It never returns an empty string.
    std::string word() {
        skip_space();
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            ++at_;
        if (at_ == start)
            fail(line_, at_ < text_.size() ? std::string("unexpected '") + text_[at_] + "'"
                                           : std::string("unexpected end of text"));
        return text_.substr(start, at_ - start);
    }

    void expect_word(const std::string& expected) {
        if (word() != expected)
            fail(line_, "'" + expected + "' expected");
    }

    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // The only place that counts lines; this suffices because no other method steps over a line
    // break.
    void skip_space() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
            if (text_[at_] == '\n')
                ++line_;
            ++at_;
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int line_ = 1;
};

// Returns a reference into the variant, valid only while the Value lives and is not changed. Kinds
// are not converted: a number read as a string throws.
template <class T>
const T& expect(const std::variant<long long, UnicodeString, Identifier, Set>& data,
                const char* kind) {
    if (const T* value = std::get_if<T>(&data))
        return *value;
    throw Exception(UnicodeString("layout: ") + kind + u" expected");
}

} // namespace

int Value::as_int() const {
    // The cast loses nothing for parsed numbers, as digits() keeps them within 32 bits.
    return static_cast<int>(expect<long long>(data_, "a number"));
}
const UnicodeString& Value::as_string() const {
    return expect<UnicodeString>(data_, "a string");
}
const Identifier& Value::as_identifier() const {
    return expect<Identifier>(data_, "an identifier");
}
const Set& Value::as_set() const {
    return expect<Set>(data_, "a set");
}

// Case matters: "true" throws here, while a number or a string already throws in as_identifier().
bool Value::as_bool() const {
    const Identifier& word = as_identifier();
    if (word == "True")
        return true;
    if (word == "False")
        return false;
    throw Exception(UnicodeString("layout: True or False expected, not ") + word);
}

Object parse(const std::string& utf8_text) {
    return Parser(utf8_text).parse_document();
}

Object load(const UnicodeString& path) {
    QFile file(static_cast<QString>(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(UnicodeString(u"layout not found: ") + path);
    // The bytes are read untranslated; a carriage return before a line break is skipped as space.
    // Syntax errors pass through with the line number but not the path.
    return parse(file.readAll().toStdString());
}

} // namespace hapchigi::vcl::layout
