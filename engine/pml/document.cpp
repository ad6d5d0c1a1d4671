/*
 * Builds and resets the index of a destination document: the slide and master ids in use, the
 * master families by content identity, and the media parts by a cheap key. index_document() fills
 * it in one pass over the presentation and the package and does nothing when called again, until
 * forget_index() empties it. The small functions around it open the presentation's XML, look up
 * layouts in a family and mend layouts that lack a link to their master.
 */
#include "engine/pml/document.h"

#include "engine/opc/error.h"
#include "engine/pml/error.h"
#include "engine/pml/identity.h"
#include "engine/pml/master_xml.h"
#include "engine/pml/messages.h"
#include "engine/pml/outline.h"

#include <algorithm>

namespace hapchigi::pml {
namespace {

// Goes by relationships alone, so a layout listed here may be absent from the package.
std::vector<opc::PartName> layouts_of(const opc::Package& model, const opc::PartName& master) {
    std::vector<opc::PartName> layouts;
    for (const auto& relationship : model.relationships(master).items()) {
        auto target = opc::target_part(master, relationship);
        if (target && relationship.type == schema::rel::slide_layout)
            layouts.push_back(*target);
    }
    return layouts;
}

auto layout_of(const std::vector<std::pair<DigestValue, opc::PartName>>& layouts,
               const DigestValue& identity) {
    return std::find_if(layouts.begin(), layouts.end(),
                        [&](const auto& layout) { return layout.first == identity; });
}

} // namespace

// Built from the package entry without reading the part: 5120 bytes with checksum 77 as a PNG give
// "5120:77:image/png". Different contents can share a checksum, so equal keys make parts
// candidates, not proven duplicates.
std::string media_key(const opc::Entry& entry, std::string_view content_type) {
    return std::to_string(entry.size) + ":" + std::to_string(entry.crc) + ":" +
           std::string(content_type);
}

bool is_media_type(std::string_view content_type) {
    return content_type.starts_with("image/") || content_type.starts_with("audio/") ||
           content_type.starts_with("video/");
}

void link_layouts_to_master(opc::Package& model, const opc::PartName& master) {
    for (const auto& layout : layouts_of(model, master)) {
        if (!model.contains(layout))
            continue;
        auto relationships = model.relationships(layout);
        // A layout that names a master already keeps it, even if it is another one.
        if (relationships.has_type(schema::rel::slide_master))
            continue;
        relationships.add(std::string(schema::rel::slide_master), layout.relative_target(master));
        model.set_relationships(layout, relationships);
    }
}

PresentationXml presentation_xml(Document& document) {
    auto xml = PresentationXml::over(document.model.edit_xml(document.presentation));
    if (!xml)
        throw damaged_input(document.model.file_of(document.presentation), document.presentation,
                            translate("%1$s is not a presentation", {document.presentation.str()}));
    return std::move(*xml);
}

const opc::PartName* Family::layout(std::string_view identity) const {
    auto found = layout_of(layouts, identity_value(identity));
    return found == layouts.end() ? nullptr : &found->second;
}

void Family::add_layout(std::string_view identity, const opc::PartName& layout) {
    auto value = identity_value(identity);
    // Of layouts with the same identity, the first one added stays.
    if (layout_of(layouts, value) == layouts.end())
        layouts.emplace_back(value, layout);
}

void index_document(Document& document) {
    if (document.indexed)
        return;
    auto xml = presentation_xml(document);
    auto& model = document.model;
    // Ids in use are marked so that new slides do not get them.
    for (const auto& slide : xml.slides())
        document.slide_ids.use(slide.id);
    const auto& relationships = document.model.live_relationships(document.presentation);
    for (const auto& master : xml.masters()) {
        document.master_ids.use(master.id);
        const auto* relationship = relationships.find(master.relationship_id);
        auto part = opc::target_part(document.presentation, relationship);
        // The id of a master whose part is missing stays taken, but it forms no family.
        if (!part || !model.contains(*part))
            continue;
        // Comes before the identity is computed and the layouts are gathered, so both see the
        // master as this call leaves it.
        make_layout_list_sound(model, *part, document.master_ids, &document.identities);
        auto identity = family_identity(model, *part, &document.identities);
        Family family{*part, {}};
        for (const auto& layout : layouts_of(model, *part)) {
            auto found = identity.layouts.find(layout.key());
            if (found != identity.layouts.end())
                family.add_layout(found->second, layout);
        }
        family.layouts.shrink_to_fit();
        document.families.emplace(identity_value(identity.master), std::move(family));
    }
    for (const auto& name : model.names()) {
        auto type = model.content_type(name).value_or("");
        auto origin = model.origin(name);
        // The key needs the size and checksum of a package entry, so media without an origin is
        // not indexed.
        if (origin && is_media_type(type))
            document.media[media_key(origin->entry, type)].push_back(name);
    }
    document.indexed = true;
}

// The id pools go back to their full ranges, since the next index_document() marks the ids in use
// anew.
void forget_index(Document& document) {
    document.indexed = false;
    document.families.clear();
    document.media.clear();
    document.identities.clear();
    document.slide_ids = IdPool{schema::first_slide_id, schema::last_slide_id};
    document.master_ids = IdPool{schema::first_master_id, schema::last_master_id};
}

} // namespace hapchigi::pml
