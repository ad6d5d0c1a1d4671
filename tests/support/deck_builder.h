#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hapchigi::testing {

struct SlideSpec {
    std::string text;
    std::string picture; // bytes of a PNG picture, none when empty
    std::string video;   // bytes of an MP4 video, none when empty
    std::string notes;   // notes text, no notes slide when empty
    bool hidden = false;
    int jump_to = 0; // 1-based slide this slide's text jumps to, none when 0
    std::vector<std::pair<std::string, std::string>> comments; // author, text
};

struct DeckPlan {
    std::vector<SlideSpec> slides;
    std::string theme = "Office Theme"; // theme name
    std::string accent = "4472C4";      // makes two templates differ in content, not in name
    bool sections = false;              // all slides in one section
    bool macros = false;                // a VBA project (the package is then a .pptm)
    long long width = 12192000;         // slide size, EMU
    long long height = 6858000;
    std::string default_text_style; // children of p:defaultTextStyle; none when empty
};

// Small valid decks built in memory: one master with two layouts and a theme, the slides;
// notes slides bring a notes master with its own theme.
std::map<std::string, std::string> deck_entries(const DeckPlan& deck_plan);
void write_deck(const std::filesystem::path& file, const DeckPlan& deck_plan);
// Any zip: entry name -> bytes, all deflated except names ending in ".mp4" or ".png" and an
// OpenDocument's "mimetype", which comes first.
void write_zip(const std::filesystem::path& file,
               const std::map<std::string, std::string>& entries);

// A few distinct PNG-looking byte strings.
std::string picture_bytes(int seed, std::size_t size = 64);

} // namespace hapchigi::testing
