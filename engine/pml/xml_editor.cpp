/*
 * Edits XML trees and, while a change is being recorded, stores with the edits how to take them
 * back. Insertions pass through added(), which registers the new node with the model and pushes an
 * undo step; moves and attribute changes push their own. Additions and attribute changes inside a
 * newly added node need no step, since taking out that node takes them with it. Without a model,
 * or with recording off, edits are made directly.
 */
#include "engine/pml/xml_editor.h"

#include "engine/pml/package_model.h"

#include <optional>
#include <stdexcept>

namespace hapchigi::pml {

bool XmlEditor::recording() const {
    return model_ && model_->recording_;
}

// An insertion that failed arrives as a null node and is handed back unregistered.
pugi::xml_node XmlEditor::added(pugi::xml_node node) {
    if (node && recording() && !model_->inside_new_node(node.parent())) {
        model_->new_nodes_.insert(node.internal_object());
        model_->undo_.push_back([model = model_, node]() mutable {
            // Gone already when a later change removed it again.
            if (model->new_nodes_.erase(node.internal_object()))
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
        // The old place is remembered by its left neighbour; a null one means the node came first
        // under its parent.
        model_->undo_.push_back(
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
        // Removal destroys the node and pushes no undo step, so an existing node could not be
        // brought back. The check comes before any edit and leaves the tree as it was.
        if (!model_->inside_new_node(node))
            throw std::logic_error("only nodes added by the current change can be removed");
        // Tells the undo step pushed by added() that the node is gone, so that it does not touch a
        // destroyed node.
        model_->new_nodes_.erase(node.internal_object());
    }
    node.parent().remove_child(node);
}

void XmlEditor::set_attribute(pugi::xml_node node, const std::string& name,
                              const std::string& value) {
    auto attribute = node.attribute(name.c_str());
    if (recording() && !model_->inside_new_node(node)) {
        // An absent attribute is kept apart from an empty one: undo removes the former and sets
        // the latter back to "".
        auto old = attribute ? std::optional<std::string>(attribute.value()) : std::nullopt;
        model_->undo_.push_back([node, name, old]() mutable {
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

} // namespace hapchigi::pml
