#pragma once

#include "engine/pml/document.h"

#include <pugixml.hpp>

#include <string_view>
#include <unordered_set>
#include <vector>

namespace hapchigi::pml {

// What becomes of a relationship whose target part is missing. Office suites open such decks;
// the merge mends them the way they do, and refuses only what no slide can do without.
enum class MissingTarget {
    refuse,       // a slide's layout, a layout's master, the presentation itself (the slides and
                  // masters the presentation lists are checked as it is read)
    drop,         // anything else: the relationship goes, and references to it are emptied
    notes_master, // a notes slide's master: the output's notes master takes its place
    theme,        // a master's theme: a copy of a theme of the output takes its place
};
MissingTarget missing_target(std::string_view relationship_type);

struct DanglingRelationship {
    opc::PartName owner;
    opc::Relationship relationship;
};

// Empties the attributes naming one of `dropped` in the part's XML, which keeps the element (a
// picture keeps its frame, a link its text); a slide jump left without its slide loses its
// action too, so its text stays as plain text.
void clear_references(pugi::xml_node node, const std::unordered_set<std::string>& dropped);

// A copy of the theme of the document's first master, for a part that lacks its own; throws
// opc::Error when that master lacks one too.
opc::PartName copy_of_a_theme(Document& document);

// Mends the parts of a document's own file: its dangling relationships (see MissingTarget) and
// notes slides that lack a notes master.
void mend_document(Document& document, const std::vector<DanglingRelationship>& dangling);

// The relationship a notes slide of `document` needs to its notes master, when it lacks one
// and the document has one.
void link_notes_master(Document& document, const opc::PartName& part,
                       opc::Relationships& relationships);

} // namespace hapchigi::pml
