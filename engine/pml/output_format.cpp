/*
 * Picks the output format by looking up the file's extension, whatever its case, in a fixed table.
 * The error messages list the extensions from the same table, so a new row is both accepted and
 * announced.
 */
#include "engine/pml/output_format.h"
#include "engine/pml/messages.h"

#include "engine/opc/package_name.h"
#include "engine/pml/presentation.h"
#include "engine/pml/schema.h"

#include <array>
#include <utility>

namespace hapchigi::pml {

OutputFormat output_format(const std::filesystem::path& file) {
    using namespace schema::content_type;
    // The size has to equal the number of rows: a larger one would leave an empty row, which a
    // name without an extension would match.
    static constexpr std::array<std::pair<std::string_view, OutputFormat>, 9> formats{{
        {".pptx", {pptx_main, false, {}}},
        {".pptm", {pptm_main, true, {}}},
        {".potx", {potx_main, false, {}}},
        {".potm", {potm_main, true, {}}},
        {".ppsx", {ppsx_main, false, {}}},
        {".ppsm", {ppsm_main, true, {}}},
        {".ppt", {pptx_main, false, "ppt:MS PowerPoint 97"}},
        {".odp", {pptx_main, false, "odp:impress8"}},
        {".pdf", {pptx_main, false, "pdf:impress_pdf_Export"}},
    }};
    // From the last full stop of the name on, so that ".pptx" alone names a presentation too.
    auto name = file.filename().string();
    // "talk.v2.PPTX" gives ".pptx"; "talk" gives an empty string, which matches no row.
    auto dot = name.rfind('.');
    auto extension = opc::lower_ascii(dot == std::string::npos ? "" : name.substr(dot));
    for (const auto& [known, format] : formats) {
        if (extension == known)
            return format;
    }
    std::string names;
    // Joins the extensions as a sentence would: commas between them and " or " before the last, as
    // in ".odp or .pdf".
    for (std::size_t i = 0; i < formats.size(); ++i)
        names += (i == 0                    ? ""
                  : i + 1 == formats.size() ? translate(" or ")
                                            : ", ") +
                 std::string(formats[i].first);
    if (extension.empty())
        throw Error(ErrorKind::request, file,
                    translate("has no extension; the output must end in %1$s", {names}));
    throw Error(ErrorKind::request, file,
                translate("has an unknown extension %1$s; the output must end in %2$s",
                          {extension, names}));
}

} // namespace hapchigi::pml
