/*
 * Asks for the desktop in two ways, through desktop_folder and SHGetSpecialFolderPathW, and
 * expects the same answer as long as the path fits the buffer. Each case sets up a TempHome, which
 * redirects HOME and XDG_CONFIG_HOME, then writes the user-dirs file and makes folders before
 * asking.
 */
#include <gtest/gtest.h>
#include <string>

#include "shell/ShlObj.h"
#include "shell/desktop_folder.h"
#include "test_environment.h"

namespace {

std::u16string utf16(const std::filesystem::path& path) {
    return QString::fromStdString(path.string()).toStdU16String();
}

// @ROOT@ in a case stands for the test's own temporary root.
std::string with_root(std::string text, const TempHome& home) {
    const std::string marker = "@ROOT@";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker))
        text.replace(at, marker.size(), home.root().string());
    return text;
}

TEST(DesktopFolder, follows_the_user_dirs_file_then_the_default) {
    // A folder that is configured but missing, like $HOME/gone, gives no desktop even though
    // Desktop exists; the default applies when no active line sets the variable. The trailing
    // slash of @ROOT@/elsewhere/ must be gone from the answer, as path comparison would notice it.
    const struct {
        const char* user_dirs; // nullptr: no file
        std::vector<std::string> folders;
        const char* expected; // nullptr: no desktop
    } cases[] = {
        {nullptr, {"Desktop"}, "@ROOT@/home/Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/바탕 화면\"\n",
         {"Desktop", "바탕 화면"},
         "@ROOT@/home/바탕 화면"},
        {"# XDG_DESKTOP_DIR=\"$HOME/x\"\nXDG_MUSIC_DIR=\"$HOME/m\"\n",
         {"x", "m", "Desktop"},
         "@ROOT@/home/Desktop"},
        {"XDG_DESKTOP_DIR=\"@ROOT@/elsewhere/\"\n", {"@ROOT@/elsewhere"}, "@ROOT@/elsewhere"},
        {"XDG_DESKTOP_DIR=\"$HOME/gone\"\n", {"Desktop"}, nullptr},
        {nullptr, {}, nullptr},
    };
    for (const auto& c : cases) {
        const TempHome home;
        if (c.user_dirs)
            home.write_user_dirs(with_root(c.user_dirs, home));
        for (const auto& folder : c.folders)
            home.make_folder(with_root(folder, home));
        const auto found = hapchigi::shell::desktop_folder();
        // Filled with # so that an empty string afterwards proves the call wrote the terminator
        // itself.
        std::vector<WCHAR> buffer(MAX_PATH, u'#');
        const BOOL ok =
            SHGetSpecialFolderPathW(nullptr, buffer.data(), CSIDL_DESKTOPDIRECTORY, FALSE);
        const std::string label = c.user_dirs ? c.user_dirs : "(no file)";
        if (!c.expected) {
            EXPECT_FALSE(found) << label;
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(buffer[0], u'\0') << label;
            continue;
        }
        const std::filesystem::path expected = with_root(c.expected, home);
        EXPECT_EQ(found, expected) << label;
        EXPECT_TRUE(ok) << label;
        EXPECT_EQ(std::u16string(buffer.data()), utf16(expected)) << label;
    }
}

TEST(DesktopFolder, a_path_too_long_for_the_buffer_or_another_folder_kind_fails) {
    const TempHome home;
    // 120 + 1 + 140 is 261 characters before the root is even added, over the 260 of Windows'
    // MAX_PATH, while each folder name stays short enough for common file systems.
    const auto deep = home.make_folder(std::string(120, 'd') + "/" + std::string(140, 'e'));
    home.write_user_dirs("XDG_DESKTOP_DIR=\"" + deep.string() + "\"\n");
    std::vector<WCHAR> buffer(MAX_PATH, u'#');
    EXPECT_EQ(hapchigi::shell::desktop_folder(), deep);
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer.data(), CSIDL_DESKTOPDIRECTORY, FALSE));
    EXPECT_EQ(buffer[0], u'\0');
    home.make_folder("Desktop");
    // With an empty file and Desktop in place the desktop itself would be found, so the failure
    // below comes from the folder kind.
    home.write_user_dirs("");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buffer.data(), 0x0005, FALSE));
}

} // namespace
