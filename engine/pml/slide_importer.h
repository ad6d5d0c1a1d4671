#pragma once

#include "engine/opc/progress.h"
#include "engine/pml/document.h"
#include "engine/pml/source_deck.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hapchigi::pml {

// What an import added that the presentation part must list.
struct ImportResult {
    std::vector<opc::PartName> slides;
    std::vector<opc::PartName> masters;
    std::optional<opc::PartName> notes_master;
    std::optional<opc::PartName> comment_authors;
};

// Brings slides of an input into a document by walking the relationship graph from each slide:
// every part reached comes along with its content type, under a free name; masters with their
// layouts and theme are reused when identical ones exist, media when their bytes are equal.
// Parts are copied as their bytes; only relationships parts and the XML that must change are
// written anew.
class SlideImporter {
public:
    SlideImporter(Document& destination, const SourceDeck& source);
    ImportResult import(const std::vector<opc::PartName>& slides,
                        const opc::Progress& progress = {});

private:
    std::optional<opc::PartName> follow(const opc::Relationship& relationship,
                                        const opc::PartName& target);
    opc::PartName copy(const opc::PartName& part, const opc::PartName& name);
    opc::PartName copy(const opc::PartName& part);
    opc::Relationships map_relationships(const opc::PartName& part, const opc::PartName& name,
                                         const opc::Relationships& source_relationships,
                                         std::unordered_set<std::string>& dropped);
    opc::PartName master(const opc::PartName& part);
    opc::PartName layout(const opc::PartName& part);
    opc::PartName notes_master(const opc::PartName& part);
    void link_notes_master(const opc::PartName& name, opc::Relationships& relationships);
    std::optional<opc::PartName> shared_media(const opc::PartName& part, const std::string& type);
    std::string content_type(const opc::PartName& part) const;
    opc::PartName comments(const opc::PartName& part);

    Document& destination_;
    const SourceDeck& source_;
    std::unordered_map<std::string, opc::PartName> copied_; // source part key -> new part
    ImportResult result_;
};

} // namespace hapchigi::pml
