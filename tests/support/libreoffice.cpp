/*
 * Runs soffice through the shell, once for a whole batch, and works out the output paths from the
 * input names.
 */
#include "tests/support/libreoffice.h"

#include "engine/files/converter.h"
#include "tests/support/tools.h"

namespace hapchigi::testing {

bool libreoffice_installed() {
    return run_command("command -v soffice").status == 0;
}

std::vector<std::filesystem::path>
libreoffice_convert(const std::vector<std::filesystem::path>& files, const std::string& format,
                    const std::filesystem::path& folder, const std::string& input_filter) {
    // Lives until the function returns, so the profile outlasts the run and is then removed.
    ScratchDir profile;
    files::write_converter_profile(profile.path());
    std::string command = "soffice -env:UserInstallation=file://" + profile.path().string() +
                          " --headless --norestore --convert-to " + format + " --outdir " +
                          quoted(folder.string());
    if (!input_filter.empty())
        command += " --infilter=" + quoted(input_filter);
    std::vector<std::filesystem::path> converted;
    for (const auto& file : files) {
        command += " " + quoted(file.string());
        // With format pptx and folder /out, /in/deck.odp gives /out/deck.pptx; inputs that share a
        // stem share one output path.
        converted.push_back(folder / file.stem().concat("." + format));
    }
    run_command(command);
    return converted;
}

} // namespace hapchigi::testing
