#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hapchigi::testing {

// A valid deck of one master, one layout, one theme and a slide per text, each slide
// holding its text in one text box.
void write_deck(const std::filesystem::path& file, const std::vector<std::string>& slide_texts);

// The text of every slide, in presentation order.
std::vector<std::string> read_slide_texts(const std::filesystem::path& file);

// A fresh, empty folder that is removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const noexcept { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace hapchigi::testing
