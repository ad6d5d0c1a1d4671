#pragma once

#include "engine/opc/change_journal.h"

#include <pugixml.hpp>

#include <string>

namespace hapchigi::opc {

// Changes one XML tree, and while its package records a run of changes, notes in the run's
// journal how to take each one back. Nodes added during the recorded changes are the editor's own:
// they and everything under them may be changed directly through pugixml; nodes that were there
// before are changed only through the editor.
class XmlEditor {
public:
    // Changes go straight to `document`, with nothing to take back.
    explicit XmlEditor(pugi::xml_document& document) noexcept : document_(&document) {}
    XmlEditor(pugi::xml_document& document, ChangeJournal& journal) noexcept
        : document_(&document), journal_(&journal) {}

    pugi::xml_node root() const { return document_->document_element(); }

    pugi::xml_node append_child(pugi::xml_node parent, const std::string& name);
    pugi::xml_node prepend_child(pugi::xml_node parent, const std::string& name);
    pugi::xml_node insert_child_before(pugi::xml_node parent, const std::string& name,
                                       pugi::xml_node before);
    pugi::xml_node insert_child_after(pugi::xml_node parent, const std::string& name,
                                      pugi::xml_node after);
    pugi::xml_node append_copy(pugi::xml_node parent, pugi::xml_node proto);

    // Moves `node` to the end of `parent`.
    void append_move(pugi::xml_node parent, pugi::xml_node node);
    // Removes a node added during the recorded changes (or under one); others throw
    // std::logic_error, as taking their removal back is not supported.
    void remove(pugi::xml_node node);
    void set_attribute(pugi::xml_node node, const std::string& name, const std::string& value);

private:
    pugi::xml_node added(pugi::xml_node node);
    bool recording() const;

    pugi::xml_document* document_;
    ChangeJournal* journal_ = nullptr;
};

} // namespace hapchigi::opc
