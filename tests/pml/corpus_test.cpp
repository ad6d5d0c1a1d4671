#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace hapchigi::testing {
namespace {

// Every n-th sound deck of the inventory, so that the run stays short.
std::vector<std::filesystem::path> sample_of_sound_decks(std::size_t every) {
    auto corpus = shared_dir() / "corpus";
    std::ifstream inventory(corpus / "INVENTORY.tsv");
    std::vector<std::filesystem::path> decks;
    std::string line;
    std::getline(inventory, line); // header
    std::size_t row = 0;
    while (std::getline(inventory, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        // Strict Open XML decks are read translated to the transitional names, which the
        // fidelity tests check; here only decks as they are.
        bool sound =
            fields.size() > 30 && fields[21] == "ok" && fields[22] != "ppt" && fields[30] == "0";
        if (sound && row++ % every == 0)
            decks.push_back(corpus / fields[0]);
    }
    return decks;
}

// One merge of many decks checks what a merge of two does, and also that decks sharing a
// template meet well; the small deck comes first in one run and last in the other.
TEST(Corpus, sound_decks_merge_after_and_before_a_small_deck) {
    auto decks = sample_of_sound_decks(20);
    if (decks.empty())
        GTEST_SKIP() << "no corpus at " << shared_dir() / "corpus";
    ScratchDir dir;
    auto small = dir / "small.pptx";
    write_deck(small, {.slides = {{.text = "fixed", .notes = "fixed notes"}}});
    std::vector<std::filesystem::path> small_first{small};
    small_first.insert(small_first.end(), decks.begin(), decks.end());
    std::vector<std::filesystem::path> small_last(decks.rbegin(), decks.rend());
    small_last.push_back(small);
    for (const auto& inputs : {small_first, small_last}) {
        auto output = dir / "out.pptx";
        auto presentation = pml::Presentation::open(inputs.front());
        for (std::size_t i = 1; i < inputs.size(); ++i)
            presentation.insert_from_file(inputs[i], presentation.slide_count());
        presentation.save_as(output);
        std::vector<std::string> arguments{"-o", output.string()};
        for (const auto& input : inputs)
            arguments.push_back(input.string());
        auto run = run_shared_tool("compare_merge.py", arguments);
        if (!run)
            GTEST_SKIP() << "compare_merge.py or python3 is missing";
        EXPECT_EQ(run->status, 0) << inputs.front() << "\n" << run->output;
    }
}

} // namespace
} // namespace hapchigi::testing
