/*
 * Applies each change to the pugixml tree at once and, while the journal records, gives it a step
 * that undoes the change. Additions pass through added(), which marks the topmost new node.
 * Additions and attribute changes inside a marked subtree get no step of their own, because
 * undoing the outer addition drops the whole subtree.
 */
#include "engine/opc/xml_editor.h"

#include <optional>
#include <stdexcept>

namespace hapchigi::opc {

bool XmlEditor::recording() const {
    return journal_ && journal_->recording();
}

pugi::xml_node XmlEditor::added(pugi::xml_node node) {
    // An empty node means pugixml refused the insertion, so there is nothing to undo. The parent
    // is asked about because the node itself isn't marked yet.
    if (node && recording() && !journal_->inside_new_node(node.parent())) {
        journal_->note_new_node(node);
        journal_->add_step([journal = journal_, node]() mutable {
            // Gone already when a later change removed it again.
            if (journal->forget_new_node(node))
                node.parent().remove_child(node);
        });
    }
    return node;
}

pugi::xml_node XmlEditor::append_child(pugi::xml_node parent, const std::string& name) {
    return added(parent.append_child(name.c_str()));
}

pugi::xml_node XmlEditor::prepend_child(pugi::xml_node parent, const std::string& name) {
    return added(parent.prepend_child(name.c_str()));
}

pugi::xml_node XmlEditor::insert_child_before(pugi::xml_node parent, const std::string& name,
                                              pugi::xml_node before) {
    return added(parent.insert_child_before(name.c_str(), before));
}

pugi::xml_node XmlEditor::insert_child_after(pugi::xml_node parent, const std::string& name,
                                             pugi::xml_node after) {
    return added(parent.insert_child_after(name.c_str(), after));
}

pugi::xml_node XmlEditor::append_copy(pugi::xml_node parent, pugi::xml_node proto) {
    return added(parent.append_copy(proto));
}

void XmlEditor::append_move(pugi::xml_node parent, pugi::xml_node node) {
    if (recording()) {
        // Noted before the move, while the old parent and previous sibling can still be read. A
        // node that came first has no previous sibling and goes back to the front.
        journal_->add_step(
            [from = node.parent(), previous = node.previous_sibling(), node]() mutable {
                if (previous)
                    from.insert_move_after(node, previous);
                else
                    from.prepend_move(node);
            });
    }
    parent.append_move(node);
}

void XmlEditor::remove(pugi::xml_node node) {
    if (recording()) {
        if (!journal_->inside_new_node(node))
            throw std::logic_error("only nodes added by the current change can be removed");
        // Must come before remove_child, which frees the node and leaves this handle dangling.
        journal_->forget_new_node(node);
    }
    node.parent().remove_child(node);
}

void XmlEditor::set_attribute(pugi::xml_node node, const std::string& name,
                              const std::string& value) {
    auto attribute = node.attribute(name.c_str());
    if (recording() && !journal_->inside_new_node(node)) {
        // Keeps absent apart from empty: an attribute that was empty becomes empty again, while
        // one that wasn't there is removed.
        auto old = attribute ? std::optional<std::string>(attribute.value()) : std::nullopt;
        journal_->add_step([node, name, old]() mutable {
            if (old)
                node.attribute(name.c_str()).set_value(old->c_str());
            else
                node.remove_attribute(name.c_str());
        });
    }
    if (!attribute)
        attribute = node.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

} // namespace hapchigi::opc
