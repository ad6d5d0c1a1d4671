/*
 * Expands folders on the command line into the presentations they hold, before the merge looks at
 * its inputs. Files and "-" keep their slide choice; a folder's files take its place in the list,
 * without one.
 */
#include "cli/folder_inputs.h"

#include "engine/files/folder_listing.h"
#include "engine/pml/error.h"
#include "engine/pml/messages.h"

namespace hapchigi::cli {

std::vector<Input> with_folders_opened(const std::vector<Input>& inputs) {
    std::vector<Input> opened;
    for (const auto& input : inputs) {
        std::error_code not_a_folder;
        // The overload with an error code does not throw, so a path that is missing or cannot be
        // examined counts as no folder and is passed on unchanged. "-" is never looked up on disk.
        if (input.file == "-" || !std::filesystem::is_directory(input.file, not_a_folder)) {
            opened.push_back(input);
            continue;
        }
        if (!input.slides.empty())
            throw UsageError(pml::translate(
                "option -s (--slides) chooses slides of a presentation; %1$s is a folder",
                {input.file.string()}));
        std::vector<std::filesystem::path> files;
        try {
            files = files::presentations_in(input.file);
        } catch (const std::filesystem::filesystem_error& error) {
            throw pml::Error(pml::ErrorKind::unreadable, input.file,
                             pml::translate("cannot be read: %1$s", {error.code().message()}));
        }
        if (files.empty())
            throw pml::Error(pml::ErrorKind::not_presentation, input.file,
                             pml::translate("is a folder with no presentation in it"));
        for (auto& file : files)
            opened.push_back({std::move(file), {}});
    }
    return opened;
}

} // namespace hapchigi::cli
