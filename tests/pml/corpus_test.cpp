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
    std::getline(inventory, line);  // header
    std::size_t row = 0;
    while (std::getline(inventory, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // Strict Open XML decks are refused, with a message saying so.
        bool sound = fields.size() > 30 && fields[21] == "ok" && fields[22] != "ppt" && fields[30] == "0";
        if (sound && row++ % every == 0)
            decks.push_back(corpus / fields[0]);
    }
    return decks;
}

TEST(Corpus, sound_decks_merge_with_a_small_deck_in_both_orders) {
    auto decks = sample_of_sound_decks(40);
    if (decks.empty()) GTEST_SKIP() << "no corpus at " << shared_dir() / "corpus";
    ScratchDir dir;
    auto small = dir / "small.pptx";
    write_deck(small, {.slides = {{.text = "fixed", .notes = "fixed notes"}}});
    for (const auto& deck : decks) {
        for (bool small_first : {true, false}) {
            auto output = dir / "out.pptx";
            std::vector<std::filesystem::path> inputs{small, deck};
            if (!small_first) std::swap(inputs[0], inputs[1]);
            auto presentation = pml::Presentation::open(inputs[0]);
            presentation.insert_from_file(inputs[1], presentation.slide_count());
            presentation.save_as(output);
            auto run = run_shared_tool("compare_merge.py",
                                       {"-o", output.string(), inputs[0].string(), inputs[1].string()});
            if (!run) GTEST_SKIP() << "compare_merge.py or python3 is missing";
            EXPECT_EQ(run->status, 0) << deck << "\n" << run->output;
        }
    }
}

}  // namespace
}  // namespace hapchigi::testing
