/*
 * Merges neighbouring decks of a shared corpus in pairs and has an external script compare each
 * output with its two inputs. The decks are picked from a tab-separated inventory, one for each
 * listed feature that some usable row shows. With fewer than two decks, or without the script, the
 * test is skipped rather than failed.
 */
#include "engine/pml/presentation.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace hapchigi::testing {
namespace {

// One deck of the corpus for each kind of content that needs more than copying parts.
std::vector<std::filesystem::path> decks_showing_each_feature() {
    auto corpus = shared_dir() / "corpus";
    std::ifstream inventory(corpus / "INVENTORY.tsv");
    std::string line;
    if (!std::getline(inventory, line))
        return {};
    std::vector<std::string> header;
    std::stringstream names(line);
    for (std::string cell; std::getline(names, cell, '\t');)
        header.push_back(cell);
    const std::vector<std::string> features{"charts",   "smartart",         "ole",    "comments",
                                            "sections", "slide_hyperlinks", "tables", "strict",
                                            "vba",      "custom_shows",     "tags"};
    std::map<std::string, std::filesystem::path> chosen;
    while (std::getline(inventory, line)) {
        std::map<std::string, std::string> row;
        std::stringstream cells(line);
        std::size_t column = 0;
        // Cells are matched to columns by the header's names, so the column order is free. Cells
        // past the header are ignored, and a short row leaves its last columns empty, which counts
        // as not having the feature.
        for (std::string cell; std::getline(cells, cell, '\t') && column < header.size();)
            row[header[column++]] = cell;
        if (row["status"] != "ok" || row["format"] == "ppt")
            continue;
        for (const auto& feature : features) {
            const auto& value = row[feature];
            if (!chosen.contains(feature) && !value.empty() && value != "0")
                chosen.emplace(feature, corpus / row["path"]);
        }
    }
    std::vector<std::filesystem::path> decks;
    // A deck that was first to show several features is listed once for each of them, so a pair
    // can be a deck merged with itself.
    for (const auto& feature : features) {
        if (chosen.contains(feature))
            decks.push_back(chosen[feature]);
    }
    return decks;
}

TEST(FidelityCorpus, pairs_of_decks_with_rich_content_merge_faithfully) {
    auto decks = decks_showing_each_feature();
    if (decks.size() < 2)
        GTEST_SKIP() << "no corpus at " << shared_dir() / "corpus";
    ScratchDir dir;
    // Three decks give two merges, first with second and second with third.
    for (std::size_t i = 0; i + 1 < decks.size(); ++i) {
        auto output = dir / "out.pptx";
        auto presentation = pml::Presentation::open(decks[i]);
        presentation.insert_from_file(decks[i + 1], presentation.slide_count());
        presentation.save_as(output);
        auto run = run_shared_tool(
            "compare_merge.py", {"-o", output.string(), decks[i].string(), decks[i + 1].string()});
        if (!run)
            GTEST_SKIP() << "compare_merge.py or python3 is missing";
        EXPECT_EQ(run->status, 0) << decks[i] << " + " << decks[i + 1] << "\n" << run->output;
    }
}

} // namespace
} // namespace hapchigi::testing
