#pragma once

#include "engine/opc/package.h"
#include "engine/pml/id_pool.h"
#include "engine/pml/identity.h"
#include "engine/pml/presentation_xml.h"
#include "engine/pml/schema.h"

#include <unordered_map>
#include <vector>

namespace hapchigi::pml {

// A slide master of the presentation with its layouts, found by content identity.
struct Family {
    opc::PartName master;
    // By identity: a master has a few layouts, and thousands of masters each held a table.
    std::vector<std::pair<DigestValue, opc::PartName>> layouts;

    const opc::PartName* layout(std::string_view identity) const;
    // Keeps the first layout of each identity.
    void add_layout(std::string_view identity, const opc::PartName& layout);
};

// Everything a presentation is made of. An insertion changes it in place; when it fails, its
// package takes the changes back (see opc::PendingChanges) and the look-up tables, which
// only ever grow, are dropped to be built again from the restored parts.
struct Document {
    opc::Package model;
    opc::PartName presentation;
    std::size_t slide_count = 0;
    std::optional<opc::PartName> notes_master;
    std::optional<opc::PartName> comment_authors{};

    // What insertions look up, built when the first one starts.
    bool indexed = false;
    std::unordered_map<DigestValue, Family, DigestValueHash> families{}; // by master identity
    std::unordered_map<std::string, std::vector<opc::PartName>> media{}; // by media_key()
    IdentityCache identities{};
    IdPool slide_ids{schema::first_slide_id, schema::last_slide_id};
    IdPool master_ids{schema::first_master_id, schema::last_master_id};
};

// Gives each layout of `master` the relationship back to it, which some writers leave out and
// office suites then offer to repair.
void link_layouts_to_master(opc::Package& model, const opc::PartName& master);

// The presentation part, parsed once and changed in place (see opc::Package::edit_xml).
PresentationXml presentation_xml(Document& document);

// Builds the look-up tables of `document` from its current parts, once.
void index_document(Document& document);
// Drops the look-up tables, so that the next insertion builds them again.
void forget_index(Document& document);

// Media are candidates for sharing when size, checksum and content type agree.
std::string media_key(const opc::Entry& entry, std::string_view content_type);
bool is_media_type(std::string_view content_type);

} // namespace hapchigi::pml
