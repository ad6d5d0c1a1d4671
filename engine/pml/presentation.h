#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files/save_target.h"
#include "engine/opc/progress.h"
#include "engine/pml/error.h"

namespace hapchigi::pml {

class ConvertedInputs;
class DecksAhead;

// 1-based, inclusive, in the inserted file's own slide order. Signed, as callers pass on what
// they were given: the presentation refuses what is out of range.
struct SlideRange {
    long long first = 1;
    std::optional<long long> last; // to the last slide when empty
};

struct InsertOptions {
    std::optional<SlideRange> slides;           // all slides when empty
    bool destination_theme = false;             // take the master of the slide the insert follows
    const ConvertedInputs* converted = nullptr; // legacy files converted beforehand
    DecksAhead* ahead = nullptr;                // inputs opened ahead of their turn
};

struct SaveReport {
    bool macros_removed = false; // the presentation had macros the output's format cannot hold
    // What the inputs held that office suites skip and the merge left out, one line each,
    // naming the input.
    std::vector<std::string> notes;
};

// One open presentation. Input files are only ever read; nothing reaches the disk
// except through save() and save_as(), which replace their target atomically.
class Presentation {
public:
    // A legacy binary file is converted by LibreOffice, unless `converted` already holds it.
    static Presentation open(const std::filesystem::path& file,
                             const ConvertedInputs* converted = nullptr);
    // `file` with none of its slides, nor what only they use (see take_out_every_slide): to
    // take some of its slides, inserted from it, into what its settings make.
    static Presentation open_without_slides(const std::filesystem::path& file,
                                            const ConvertedInputs* converted = nullptr);

    Presentation(Presentation&&) noexcept;
    Presentation& operator=(Presentation&&) noexcept;
    ~Presentation();

    std::size_t slide_count() const;

    // Inserts the slides of `file` after slide number `index` (0: before the first); an index
    // past the last slide, or below 0, is refused naming this presentation.
    void insert_from_file(const std::filesystem::path& file, long long index,
                          const InsertOptions& options = {}, const opc::Progress& progress = {});

    // Where a save to `file` goes, for a caller that takes what stands there before it writes:
    // refuses what files::SaveTarget refuses, an output format the extension names none of, and
    // any input of this presentation but its own file, which saving replaces.
    files::SaveTarget save_target(const std::filesystem::path& file) const;
    // Writes the presentation to `target`, which from then on is the file save() writes, in the
    // format its extension names: .ppt, .odp and .pdf through LibreOffice.
    SaveReport save_as(const files::SaveTarget& target, const opc::Progress& progress = {});
    SaveReport save_as(const std::filesystem::path& file, const opc::Progress& progress = {});
    SaveReport save(const opc::Progress& progress = {});
    // Makes `target` the one save() writes, as save_as() does, but writes it only at that save:
    // for a caller that saves again before its work ends, which then writes once. A folder that
    // cannot take the save's temporary file is refused here rather than at the save.
    void save_as_later(const files::SaveTarget& target);

    // The file save() writes: the opened one until save_as() names another.
    const std::filesystem::path& file() const;

private:
    struct Impl;
    explicit Presentation(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace hapchigi::pml
