/*
 * Makes real files in a scratch folder and checks which of them presentations_in returns and in
 * what order, by bare file name. The first test also puts neighbouring names to comes_before, so
 * the order is checked both from disk and on plain strings.
 */
#include "engine/files/folder_listing.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace hapchigi::files {
namespace {

using testing::ScratchDir;

TEST(FolderListing, lists_names_as_a_korean_file_manager_does) {
    // In the order expected: numbers by value, Hangul (and Hanja by its reading) before Latin
    // letters, case only between names otherwise equal.
    const std::vector<std::string> names{
        "1.pptx",         "2 시작.pptx", "10 끝.pptx", "가나.pptx", "강의 2장.pptx",
        "강의 10장.pptx", "日本.pptx",   "하늘.pptx",  "a9.pptx",   "a10.pptx",
        "apple.pptx",     "Apple.pptx",  "Banana.odp", "deck.fodp", "zebra.PPTX",
    };
    ScratchDir dir;
    auto shuffled = names;
    // The seed is fixed so that a failure can be repeated; shuffling keeps the order of creation
    // from passing for the sorted one.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const auto& name : shuffled)
        std::ofstream(dir / name) << "deck";
    std::vector<std::string> listed;
    for (const auto& file : presentations_in(dir.path()))
        listed.push_back(file.filename().string());
    EXPECT_EQ(listed, names);
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        EXPECT_TRUE(comes_before(names[i], names[i + 1])) << names[i] << " " << names[i + 1];
        // Asked the other way round too: a comparison that answered true for both orders would
        // pass the line above.
        EXPECT_FALSE(comes_before(names[i + 1], names[i])) << names[i] << " " << names[i + 1];
    }
}

TEST(FolderListing, takes_only_presentations_directly_in_the_folder) {
    ScratchDir dir;
    for (const auto* name : {"a.pptx", "b.PPT", "c.pptm", "d.odp", "e.otp", "f.fodp", "g.txt",
                             "h.pdf", "i.ppsx", "j.potx", "k", ".hidden.pptx", "~$a.pptx"})
        std::ofstream(dir / name) << "deck";
    // A folder named like a presentation, with a presentation inside it: neither may be listed.
    std::filesystem::create_directories(dir / "inner.pptx" / "deep");
    std::ofstream(dir / "inner.pptx" / "deep.pptx") << "deck";
    std::vector<std::string> listed;
    for (const auto& file : presentations_in(dir.path()))
        listed.push_back(file.filename().string());
    // Extensions match in either case, as b.PPT shows; .ppsx and .potx stay out although .otp is
    // taken.
    EXPECT_EQ(listed,
              (std::vector<std::string>{"a.pptx", "b.PPT", "c.pptm", "d.odp", "e.otp", "f.fodp"}));
    EXPECT_THROW(presentations_in(dir / "none"), std::filesystem::filesystem_error);
}

} // namespace
} // namespace hapchigi::files
