// Writes the fuzzer's starting points into the folder named on the command line: small valid
// decks of every kind the tests build, and the hostile files of the bad-input table.
#include "tests/robustness/hostile_packages.h"
#include "tests/support/deck_builder.h"

#include <iostream>

int main(int argc, char** argv) {
    using namespace hapchigi::testing;
    if (argc != 2) {
        std::cerr << "usage: make_seeds FOLDER\n";
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const std::vector<std::pair<std::string, DeckPlan>> decks{
        {"text", {.slides = {{.text = "one"}, {.text = "two", .hidden = true}}}},
        {"picture", {.slides = {{.text = "p", .picture = picture_bytes(1)}}}},
        {"video", {.slides = {{.text = "v", .video = picture_bytes(2, 200)}}}},
        {"notes", {.slides = {{.text = "n", .notes = "spoken"}}}},
        {"jumps", {.slides = {{.text = "a", .jump_to = 2}, {.text = "b", .jump_to = 1}}}},
        {"sections",
         {.slides = {{.text = "s"}}, .theme = "Other", .accent = "FF0000", .sections = true}},
        {"macros", {.slides = {{.text = "m"}}, .macros = true}},
        {"empty", {}},
    };
    for (const auto& [name, deck_plan] : decks)
        write_deck(folder / ("deck-" + name + ".pptx"), deck_plan);
    for (const auto& input : hostile_inputs()) {
        auto file = folder / ("hostile-" + input.name + ".pptx");
        std::error_code ignored;
        std::filesystem::remove_all(file, ignored);
        input.make(file);
        if (!std::filesystem::is_regular_file(file))
            std::filesystem::remove_all(file, ignored);
    }
    return 0;
}
