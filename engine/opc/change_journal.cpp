/*
 * Keeps undo steps as closures and replays them backwards, beside lists of what the run touched.
 * Steps, parts and relationships are taken only between begin() and the forget() or undo() that
 * ends the run.
 */
#include "engine/opc/change_journal.h"

namespace hapchigi::opc {

void ChangeJournal::begin() {
    forget();
    recording_ = true;
}

void ChangeJournal::forget() noexcept {
    recording_ = false;
    steps_.clear();
    existed_.clear();
    added_.clear();
    changed_.clear();
    added_relationships_.clear();
    new_nodes_.clear();
}

void ChangeJournal::undo() noexcept {
    // Cleared before the steps run, so that one calling add_step() cannot grow steps_ and break
    // the iterators of this loop.
    recording_ = false;
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        (*step)();
    forget();
}

void ChangeJournal::add_step(std::function<void()> step) {
    if (recording_)
        steps_.push_back(std::move(step));
}

void ChangeJournal::note_part(const PartName& part, bool present) {
    // Only a part's first note counts: one added and then removed in the same run stays in added_,
    // and existed() still answers false.
    if (recording_ && existed_.try_emplace(part, present).second)
        (present ? changed_ : added_).push_back(part);
}

void ChangeJournal::note_relationship(const PartName& source, std::string id) {
    if (recording_)
        added_relationships_.emplace_back(source, std::move(id));
}

void ChangeJournal::note_new_node(pugi::xml_node node) {
    new_nodes_.insert(node.internal_object());
}

bool ChangeJournal::forget_new_node(pugi::xml_node node) {
    return new_nodes_.erase(node.internal_object()) > 0;
}

bool ChangeJournal::inside_new_node(pugi::xml_node node) const {
    for (; node; node = node.parent())
        if (new_nodes_.contains(node.internal_object()))
            return true;
    return false;
}

std::optional<bool> ChangeJournal::existed(const PartName& part) const {
    auto found = existed_.find(part);
    return found != existed_.end() ? std::optional(found->second) : std::nullopt;
}

} // namespace hapchigi::opc
