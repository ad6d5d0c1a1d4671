#pragma once

#include "engine/opc/package_name.h"

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace hapchigi::opc {

// What a run of changes to a package did, and how to take each change back, latest first. The
// package and its XML editors write to it; while no run is under way it records nothing.
class ChangeJournal {
public:
    bool recording() const noexcept { return recording_; }
    // Starts a run, forgetting any earlier one.
    void begin();
    // Ends the run, keeping its changes.
    void forget() noexcept;
    // Ends the run, taking its changes back.
    void undo() noexcept;

    // Adds the step that takes the latest change back.
    void add_step(std::function<void()> step);
    // Notes that `part` is about to be put or removed; `present` whether it is there now.
    void note_part(const PartName& part, bool present);
    void note_relationship(const PartName& source, std::string id);

    // XML nodes added during the run are the run's own: they and everything under them change
    // freely, as taking the run back removes them whole.
    void note_new_node(pugi::xml_node node);
    bool forget_new_node(pugi::xml_node node);
    bool inside_new_node(pugi::xml_node node) const;

    // Whether `part` was there when the run began; nothing when the run has not touched it.
    std::optional<bool> existed(const PartName& part) const;
    const std::vector<PartName>& added() const noexcept { return added_; }
    const std::vector<PartName>& changed() const noexcept { return changed_; }
    const std::vector<std::pair<PartName, std::string>>& added_relationships() const noexcept {
        return added_relationships_;
    }

private:
    bool recording_ = false;
    std::vector<std::function<void()>> steps_;
    PartNameMap<bool> existed_; // at first change
    std::vector<PartName> added_;
    std::vector<PartName> changed_;
    std::vector<std::pair<PartName, std::string>> added_relationships_;
    std::unordered_set<const void*> new_nodes_;
};

} // namespace hapchigi::opc
