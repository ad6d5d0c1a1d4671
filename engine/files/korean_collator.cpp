/*
 * Orders two UTF-8 names by ICU's Korean rules, reaching ICU through function pointers looked up
 * at run time. The constructor takes the process-wide table and opens a collator of its own, which
 * compare() uses and the destructor closes. If either step fails, collator_ stays null and
 * compare() answers 0.
 */
#include "engine/files/korean_collator.h"

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <dlfcn.h>

// ICU's functions carry its version in their names (ucol_open is ucol_open_72): the macros
// that rename them at compile time give the names to look up.
#define HAPCHIGI_NAME_OF(function) HAPCHIGI_QUOTED(function)
// The second macro is needed because # quotes its argument unexpanded: used directly, it would
// give "ucol_open" without the version.
#define HAPCHIGI_QUOTED(name) #name

namespace hapchigi::files {

// The functions used, looked up once; the library stays loaded for the rest of the process.
struct KoreanCollator::Icu {
    decltype(&ucol_open) open = nullptr;
    decltype(&ucol_setAttribute) set_attribute = nullptr;
    decltype(&ucol_strcollUTF8) compare = nullptr;
    decltype(&ucol_close) close = nullptr;

    static const Icu* load() {
        static const Icu icu = [] {
            Icu found;
            void* library = ::dlopen("libicui18n.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
            if (!library)
                return found;
            found.open =
                reinterpret_cast<decltype(open)>(::dlsym(library, HAPCHIGI_NAME_OF(ucol_open)));
            found.set_attribute = reinterpret_cast<decltype(set_attribute)>(
                ::dlsym(library, HAPCHIGI_NAME_OF(ucol_setAttribute)));
            found.compare = reinterpret_cast<decltype(compare)>(
                ::dlsym(library, HAPCHIGI_NAME_OF(ucol_strcollUTF8)));
            found.close =
                reinterpret_cast<decltype(close)>(::dlsym(library, HAPCHIGI_NAME_OF(ucol_close)));
            // All or nothing: load() tests only `open`, so a partly filled table must not get out.
            if (!found.open || !found.set_attribute || !found.compare || !found.close)
                found = {};
            return found;
        }();
        return icu.open ? &icu : nullptr;
    }
};

KoreanCollator::KoreanCollator() : icu_(Icu::load()) {
    if (!icu_)
        return;
    UErrorCode status = U_ZERO_ERROR;
    collator_ = icu_->open("ko", &status);
    // Warnings are codes below zero and pass here, so a collator opened with fallback rules is
    // kept.
    if (U_FAILURE(status)) {
        icu_->close(collator_);
        collator_ = nullptr;
        return;
    }
    icu_->set_attribute(collator_, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

KoreanCollator::~KoreanCollator() {
    if (collator_)
        icu_->close(collator_);
}

int KoreanCollator::compare(std::string_view a, std::string_view b) const {
    if (!collator_)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    // Lengths go along because a string_view need not end in a null byte.
    auto order = icu_->compare(collator_, a.data(), static_cast<int32_t>(a.size()), b.data(),
                               static_cast<int32_t>(b.size()), &status);
    return U_FAILURE(status) ? 0 : order;
}

} // namespace hapchigi::files
