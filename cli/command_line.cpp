// Read by hand rather than with getopt_long: it works on a global state and on argv itself, and
// it takes any unambiguous abbreviation of a long option. The grammar here is five options, and
// a pure function of the arguments is what the tests and the window's own arguments need.
#include "cli/command_line.h"

#include "cli/slide_ranges.h"

#include <utility>

#include "i18n/messages.h"

namespace hapchigi::cli {

using i18n::translate;

namespace {

// The value of an option that takes one: "-o X", "-oX", "--output X" or "--output=X"; none
// when arguments[i] is another option. `i` moves past a value given on its own.
std::optional<std::string> option_value(const std::vector<std::string>& arguments, std::size_t& i,
                                        std::string_view short_name, std::string_view long_name,
                                        std::string_view what) {
    const auto& argument = arguments[i];
    if (argument == short_name || argument == long_name) {
        if (i + 1 == arguments.size())
            throw UsageError(translate("option %1$s needs %2$s", {argument, std::string(what)}));
        return arguments[++i];
    }
    const auto long_with_value = std::string(long_name) + "=";
    if (argument.starts_with(long_with_value))
        return argument.substr(long_with_value.size());
    if (argument.starts_with(short_name))
        return argument.substr(short_name.size());
    return std::nullopt;
}

} // namespace

Request parse_command_line(const std::vector<std::string>& arguments) {
    MergeRequest merge;
    bool options_ended = false;
    bool output_given = false;
    // Two outputs cannot both be written; taking the last would silently drop one.
    auto set_output = [&](std::string file) {
        if (output_given)
            throw UsageError(translate("option -o (--output) given twice"));
        output_given = true;
        merge.output = std::move(file);
    };
    // Slides are chosen for the input that follows, and for that one only.
    std::string slides_text;
    std::vector<SlideSpan> slides;
    auto set_slides = [&](const std::string& text) {
        if (!slides.empty())
            throw UsageError(translate("option -s (--slides) given twice for one input"));
        slides = parse_slide_ranges(text);
        slides_text = text;
    };
    auto add_input = [&](const std::string& file) {
        merge.inputs.push_back({file, std::exchange(slides, {})});
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (options_ended || argument == "-" || !argument.starts_with("-")) {
            add_input(argument);
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "-h" || argument == "--help") {
            return HelpRequest{};
        } else if (argument == "--version") {
            return VersionRequest{};
        } else if (argument == "--destination-theme") {
            merge.destination_theme = true;
        } else if (auto file =
                       option_value(arguments, i, "-o", "--output", translate("a file name"))) {
            set_output(std::move(*file));
        } else if (auto slide_list =
                       option_value(arguments, i, "-s", "--slides", translate("slide numbers"))) {
            set_slides(*slide_list);
        } else {
            throw UsageError(translate("unknown option %1$s", {argument}));
        }
    }
    if (!slides.empty())
        throw UsageError(
            translate("option -s (--slides) %1$s is not followed by an input file", {slides_text}));
    if (merge.output.empty())
        throw UsageError(translate("no output file given (-o OUT)"));
    if (merge.inputs.empty())
        throw UsageError(translate("no input files given"));
    return merge;
}

std::string usage_text() {
    return translate(
        "Usage: hapchigi-merge -o OUT IN1 [IN2 ...]\n"
        "Merges presentations (.pptx, .pptm, .ppsx, .potx, .ppt, .odp, .otp, .fodp) into\n"
        "OUT: the slides of IN1, then those of every further file, in order. Each slide\n"
        "keeps its own design. A folder stands for the presentations directly in it (.ppt*,\n"
        ".odp, .otp, .fodp), in name order, numbers by value.\n"
        "The format of OUT follows its extension: .pptx, .pptm, .potx, .potm, .ppsx, .ppsm;\n"
        ".ppt, .odp and .pdf through LibreOffice, which also reads the .ppt and OpenDocument\n"
        "inputs.\n"
        "\n"
        "  -o, --output OUT  the merged presentation to write (never one of the inputs);\n"
        "                    - writes it to standard output, and an input - is read\n"
        "                    from standard input\n"
        "  -s, --slides SLIDES\n"
        "                    only these slides of the input that follows, in this order:\n"
        "                    2-3,5 takes slides 2, 3 and 5; 4- from slide 4 to the last;\n"
        "                    5-2 slides 5 to 2 backwards; a slide named twice comes twice\n"
        "      --destination-theme\n"
        "                    inserted slides take the master of the slide they follow\n"
        "                    (layouts matched by name, then by type), as the office suite does\n"
        "  -h, --help        show this help and exit\n"
        "      --version     show the version and exit\n"
        "  --                end of options: every later argument is an input file\n"
        "\n"
        "Exit status: 0 on success, 1 when the merge failed, 2 on a usage error.\n");
}

} // namespace hapchigi::cli
