#pragma once

#include "engine/opc/xml_editor.h"

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hapchigi::pml {

// One entry of p:sldIdLst or p:sldMasterIdLst.
struct ListedPart {
    unsigned long long id = 0;
    std::string relationship_id;
};

// The presentation part (p:presentation): its lists of slides and masters, the notes master
// and the sections. New children are placed where the schema orders them.
class PresentationXml {
public:
    // Empty when the bytes are not a p:presentation document.
    static std::optional<PresentationXml> parse(std::string_view bytes);
    // The tree `editor` changes, kept elsewhere; empty when it is not a p:presentation document.
    static std::optional<PresentationXml> over(opc::XmlEditor editor);

    // The document parse() read, for what else looks into the part; none over an editor's.
    std::unique_ptr<pugi::xml_document> release_document() && { return std::move(owned_); }

    std::vector<ListedPart> slides() const;
    // The slide at 0-based `position`, without listing the others.
    std::optional<ListedPart> slide(std::size_t position) const;
    std::vector<ListedPart> masters() const;
    std::optional<std::string> notes_master() const;

    // Puts `slides` after the first `position` slides.
    void insert_slides(std::size_t position, const std::vector<ListedPart>& slides);
    // Puts `slides` after the last slide, without walking the list: a merge appends thousands.
    void append_slides(const std::vector<ListedPart>& slides);
    // Takes the slides at these 0-based positions out of the list, and out of the sections
    // unless another entry keeps their id.
    void remove_slides(const std::vector<std::size_t>& positions);
    void add_master(const ListedPart& master);
    void set_notes_master(const std::string& relationship_id);
    // When the presentation has sections, the new slides join the section holding the
    // slide they follow (the first section when they come first).
    void add_to_sections(std::size_t position, const std::vector<unsigned long long>& ids);

private:
    void list_after(pugi::xml_node list, pugi::xml_node after,
                    const std::vector<ListedPart>& slides);
    PresentationXml(opc::XmlEditor editor, std::unique_ptr<pugi::xml_document> owned);
    pugi::xml_node list(std::string_view local_name);
    std::string qualified(std::string_view local_name) const;
    std::vector<ListedPart> entries(std::string_view list_name) const;
    ListedPart listed(pugi::xml_node entry) const;

    std::unique_ptr<pugi::xml_document> owned_;
    opc::XmlEditor editor_;
    std::string prefix_;          // of the PresentationML namespace, with its colon
    std::string relation_prefix_; // of the relationships namespace, with its colon
};

} // namespace hapchigi::pml
