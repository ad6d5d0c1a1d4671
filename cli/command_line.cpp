// Read by hand rather than with getopt_long: it works on a global state and on argv itself, and
// it takes any unambiguous abbreviation of a long option. The grammar here is five options, and
// a pure function of the arguments is what the tests and the window's own arguments need.
#include "cli/command_line.h"

#include <utility>

namespace hapchigi::cli {

Request parse_command_line(const std::vector<std::string>& arguments) {
    MergeRequest merge;
    bool options_ended = false;
    bool output_given = false;
    // Two outputs cannot both be written; taking the last would silently drop one.
    auto set_output = [&](std::string file) {
        if (output_given)
            throw UsageError("option -o (--output) given twice");
        output_given = true;
        merge.output = std::move(file);
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (options_ended || argument == "-" || !argument.starts_with("-")) {
            merge.inputs.emplace_back(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "-h" || argument == "--help") {
            return HelpRequest{};
        } else if (argument == "--version") {
            return VersionRequest{};
        } else if (argument == "--destination-theme") {
            merge.destination_theme = true;
        } else if (argument == "-o" || argument == "--output") {
            if (i + 1 == arguments.size())
                throw UsageError("option " + argument + " needs a file name");
            set_output(arguments[++i]);
        } else if (argument.starts_with("--output=")) {
            set_output(argument.substr(9));
        } else if (argument.starts_with("-o")) {
            set_output(argument.substr(2));
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    if (merge.output.empty())
        throw UsageError("no output file given (-o OUT)");
    if (merge.inputs.empty())
        throw UsageError("no input files given");
    return merge;
}

std::string usage_text() {
    return "Usage: hapchigi-merge -o OUT IN1 [IN2 ...]\n"
           "Merges presentations (.pptx, .pptm, .ppsx, .potx, .ppt) into OUT: the slides of\n"
           "IN1, then those of every further file, in order. Each slide keeps its own design.\n"
           "The format of OUT follows its extension: .pptx, .pptm, .potx, .potm, .ppsx, .ppsm;\n"
           ".ppt, .odp and .pdf through LibreOffice, which also reads the .ppt inputs.\n"
           "\n"
           "  -o, --output OUT  the merged presentation to write (never one of the inputs);\n"
           "                    - writes it to standard output, and an input - is read\n"
           "                    from standard input\n"
           "      --destination-theme\n"
           "                    inserted slides take the master of the slide they follow\n"
           "                    (layouts matched by name, then by type), as the office suite does\n"
           "  -h, --help        show this help and exit\n"
           "      --version     show the version and exit\n"
           "  --                end of options: every later argument is an input file\n"
           "\n"
           "Exit status: 0 on success, 1 when the merge failed, 2 on a usage error.\n";
}

} // namespace hapchigi::cli
