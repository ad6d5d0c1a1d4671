/*
 * Finds the presentation part of a package and turns the lists in it into part names. read_outline
 * follows the package's root relationship to that part, checks its content type, parses it and
 * resolves each listed relationship id through listed_part. Whatever cannot be resolved is thrown
 * as an error, so a returned outline names only parts that the package contains.
 */
#include "engine/pml/outline.h"

#include "engine/opc/xml_text.h"
#include "engine/pml/error.h"
#include "engine/pml/messages.h"
#include "engine/pml/presentation.h"
#include "engine/pml/schema.h"

#include <unordered_set>

namespace hapchigi::pml {
namespace {

opc::PartName listed_part(const opc::Relationships& relationships, const ListedPart& listed,
                          const opc::PartName& presentation, std::string_view type,
                          const opc::PackageView& package, const std::filesystem::path& file) {
    const auto* relationship = relationships.find(listed.relationship_id);
    auto target = opc::target_part(presentation, relationship);
    // The target is tested first because find() may give a null pointer, which the type check then
    // dereferences.
    if (!target || relationship->type != type || !package.contains(*target))
        throw damaged_input(
            file, presentation,
            translate("the presentation lists a part under \"%1$s\" that is missing",
                      {listed.relationship_id}));
    return *target;
}

} // namespace

bool is_presentation_content_type(std::string_view type) {
    using namespace schema::content_type;
    return type == pptx_main || type == pptm_main || type == ppsx_main || type == ppsm_main ||
           type == potx_main || type == potm_main;
}

PresentationXml read_presentation_xml(const opc::PackageView& package, const opc::PartName& part,
                                      const std::filesystem::path& file) {
    auto bytes = package.read(part);
    auto parsed = PresentationXml::parse(bytes);
    if (!parsed)
        throw damaged_input(file, part, opc::not_well_formed(part.str(), bytes));
    return std::move(*parsed);
}

Outline read_outline(const opc::PackageView& package, const std::filesystem::path& file) {
    auto root = package.relationships(opc::PartName::root());
    const auto* main = root.find_type(schema::rel::office_document);
    auto part = opc::target_part(opc::PartName::root(), main);
    // A part without a content type is compared as an empty string, matches no presentation type
    // and is refused.
    if (!part || !package.contains(*part) ||
        !is_presentation_content_type(package.content_type(*part).value_or("")))
        throw Error(ErrorKind::not_presentation, file,
                    translate("not a presentation package (it holds no presentation)"));
    Outline outline;
    outline.presentation = *part;
    auto xml = read_presentation_xml(package, *part, file);
    auto relationships = package.relationships(*part);
    std::unordered_set<std::string> listed;
    const auto slides = xml.slides();
    for (std::size_t i = 0; i < slides.size(); ++i) {
        auto slide =
            listed_part(relationships, slides[i], *part, schema::rel::slide, package, file);
        // Positions count entries of the XML list, not of `slides`: a list naming A, B, A gives
        // slides A, B and repeated position 2.
        if (listed.insert(slide.key()).second)
            outline.slides.push_back(std::move(slide));
        else
            outline.repeated_slides.push_back(i);
    }
    for (const auto& master : xml.masters())
        outline.masters.push_back(
            listed_part(relationships, master, *part, schema::rel::slide_master, package, file));
    // Only an id is known for the notes master; listed_part does not read the other field, so 0
    // fills it.
    if (auto notes = xml.notes_master())
        outline.notes_master = listed_part(relationships, {0, *notes}, *part,
                                           schema::rel::notes_master, package, file);
    // This gives the document away, so it has to follow the last look at slides, masters and notes
    // master.
    outline.presentation_xml = std::move(xml).release_document();
    return outline;
}

} // namespace hapchigi::pml
