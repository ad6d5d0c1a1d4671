// Feeds arbitrary bytes to the engine as a presentation file: opened and given another deck's
// slides, then inserted into another deck (twice, the second time with that deck's theme), each
// result saved, checked for soundness and read back. Every failure must be a pml::Error that
// leaves the presentation as it was; anything else (a crash, a sanitizer report, another
// exception, a failed insertion that leaves slides behind, an output the engine cannot write or
// read back, or one an office suite would have to repair) is a finding.
#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_soundness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

using hapchigi::pml::Presentation;

// A private folder with a small valid deck, removed when the fuzzer exits.
class Workspace {
public:
    Workspace() {
        // Inputs that look like legacy files would each start LibreOffice, seconds apiece: the
        // fuzzer exercises the engine, and finds no converter on an empty search path.
        ::setenv("PATH", "", 1);
        auto base = std::filesystem::is_directory("/dev/shm")
                        ? std::filesystem::path("/dev/shm")
                        : std::filesystem::temp_directory_path();
        std::string pattern = (base / "hapchigi-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        hapchigi::testing::write_deck(
            deck(), {.slides = {{.text = "one", .picture = hapchigi::testing::picture_bytes(1)},
                                {.text = "two", .notes = "notes"}}});
    }
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::filesystem::path deck() const { return folder_ / "deck.pptx"; }
    std::filesystem::path input() const { return folder_ / "input.pptx"; }
    std::filesystem::path output() const { return folder_ / "output.pptx"; }

private:
    std::filesystem::path folder_;
};

void expect(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// What was saved must be sound, whatever the engine said, and open again with the slides it
// was saved with.
void save_and_read_back(Presentation& presentation, const std::filesystem::path& output) {
    presentation.save_as(output);
    auto breaches = hapchigi::testing::soundness_breaches(output);
    for (const auto& breach : breaches)
        std::fprintf(stderr, "%s\n", breach.c_str());
    expect(breaches.empty(), "the saved file is not sound");
    try {
        expect(Presentation::open(output).slide_count() == presentation.slide_count(),
               "the saved file holds another number of slides");
    } catch (const hapchigi::pml::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        expect(false, "the engine cannot read back what it wrote");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    std::ofstream(workspace.input(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    try {
        auto presentation = Presentation::open(workspace.input());
        presentation.insert_from_file(workspace.deck(), presentation.slide_count());
        save_and_read_back(presentation, workspace.output());
    } catch (const hapchigi::pml::Error&) {
    }
    // Inserted twice, the second time taking the theme of the slide before it; an insertion
    // that fails must take back all it did, so that the presentation still saves whole.
    auto presentation = Presentation::open(workspace.deck());
    for (bool destination_theme : {false, true}) {
        auto before = presentation.slide_count();
        try {
            presentation.insert_from_file(
                workspace.input(), 1,
                {.slides = std::nullopt, .destination_theme = destination_theme});
        } catch (const hapchigi::pml::Error&) {
            expect(presentation.slide_count() == before, "a failed insertion left slides behind");
        }
    }
    // Parts copied as they are are checked as they are saved, so an inserted file's damaged
    // part may stop the save; nothing else may.
    try {
        save_and_read_back(presentation, workspace.output());
    } catch (const hapchigi::pml::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        expect(error.file() == workspace.input(),
               "a presentation cannot be saved after its insertions");
    }
    return 0;
}
