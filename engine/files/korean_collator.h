#pragma once

#include <string_view>

struct UCollator;

namespace hapchigi::files {

// ICU's Korean collation with numbers compared by value. ICU is loaded when the first collator
// is made: linked into the program, its libraries cost every start a few milliseconds, and
// most runs list no folder. Without ICU the collator holds every pair of names equal.
class KoreanCollator {
public:
    KoreanCollator();
    KoreanCollator(const KoreanCollator&) = delete;
    KoreanCollator& operator=(const KoreanCollator&) = delete;
    ~KoreanCollator();

    // Negative, zero or positive as `a` comes before, with or after `b`; names that are not
    // UTF-8 compare equal.
    int compare(std::string_view a, std::string_view b) const;

private:
    struct Icu;
    const Icu* icu_ = nullptr;
    UCollator* collator_ = nullptr;
};

} // namespace hapchigi::files
