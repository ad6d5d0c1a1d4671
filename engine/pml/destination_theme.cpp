/*
 * Moves imported slides onto the master of a neighbouring slide and then clears away what that
 * leaves unused. apply_destination_theme() finds the master, and a Rethemer points each slide at
 * one of its layouts, copying a layout in where none matches. Only then can the masters the import
 * added be checked for use and unlisted, and only after that can the parts nothing leads to be
 * found, as a listed master would still be reached from the presentation.
 */
#include "engine/pml/destination_theme.h"

#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/error.h"
#include "engine/pml/master_xml.h"
#include "engine/pml/related_parts.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace hapchigi::pml {
namespace {

using opc::local_name;

// What layouts are matched by: the name first, then the type.
struct Layout {
    opc::PartName part;
    std::string name;
    std::string type;
};

Layout describe(const opc::PackageView& package, const opc::PartName& part) {
    pugi::xml_document xml;
    // A layout that is not well-formed is described as a custom one without a name: its copy
    // then fails the save's check of every part, which names its file.
    opc::parse_xml(xml, package.read(part));
    auto root = xml.document_element();
    // A layout without a type attribute counts as "cust", the format's default, so it matches one
    // that says so outright.
    std::string type = root.attribute("type") ? root.attribute("type").value() : "cust";
    auto name = root.select_node("*[local-name()='cSld']").node().attribute("name").value();
    return {part, name, type};
}

// A slide names its master only through its layout, so this takes two steps and gives nothing when
// either link is missing.
std::optional<opc::PartName> master_of_slide(const opc::PackageView& package,
                                             const opc::PartName& slide) {
    auto layout = opc::linked_part(package, slide, schema::rel::slide_layout);
    return layout ? opc::linked_part(package, *layout, schema::rel::slide_master) : std::nullopt;
}

class Rethemer {
public:
    // The layouts are kept in the order of the master's relationships, and the first match in that
    // order wins.
    Rethemer(Document& destination, opc::PartName master)
        : destination_(destination), master_(std::move(master)) {
        for (const auto& relationship : model().relationships(master_).items()) {
            auto part = opc::target_part(master_, relationship);
            if (relationship.type == schema::rel::slide_layout && part && model().contains(*part))
                layouts_.push_back(describe(model(), *part));
        }
    }

    // Only the slide's layout relationship changes; the slide's own XML is not touched.
    void retheme(const opc::PartName& slide) {
        auto relationships = model().relationships(slide);
        auto items = relationships.items();
        for (auto& relationship : items) {
            if (relationship.type != schema::rel::slide_layout || relationship.external)
                continue;
            auto layout = opc::target_part(slide, relationship);
            if (!layout || !model().contains(*layout))
                continue;
            // The slide is on the wanted master already, so it keeps its layout.
            if (opc::linked_part(model(), *layout, schema::rel::slide_master) == master_)
                return;
            relationships.remove(relationship.id);
            // The new relationship takes over the old id, so whatever refers to that id stays
            // valid.
            relationships.add_with_id({relationship.id, relationship.type,
                                       slide.relative_target(counterpart(*layout)), false});
            model().set_relationships(slide, relationships);
            return;
        }
    }

private:
    opc::Package& model() { return destination_.model; }

    // Every layout is tried by name before any is tried by type. For a layout "Intro" of type
    // "title", a master with "Cover" of type "title" and "Intro" of type "obj" gives the second,
    // though the first has the right type.
    opc::PartName counterpart(const opc::PartName& layout) {
        // Slides that share a copied layout get the same copy, without describing the layout
        // again.
        if (auto adopted = adopted_.find(layout.key()); adopted != adopted_.end())
            return adopted->second;
        auto own = describe(model(), layout);
        for (auto same : {&Layout::name, &Layout::type}) {
            auto found =
                std::find_if(layouts_.begin(), layouts_.end(),
                             [&](const Layout& candidate) { return candidate.*same == own.*same; });
            if (found != layouts_.end())
                return found->part;
        }
        return adopt(own);
    }

    // Copies the layout under a new name as a layout of the master.
    opc::PartName adopt(const Layout& layout) {
        auto name = model().free_name(layout.part);
        // A part that still has an origin is copied by reference to it; otherwise its current
        // bytes are read and stored under the new name.
        auto origin = model().origin(layout.part);
        if (origin)
            model().put_copy(name, *origin);
        else
            model().put(name, model().read(layout.part));
        model().set_content_type(name, model().content_type(layout.part).value_or(""));
        opc::Relationships relationships;
        // The copy keeps the relationship ids its XML uses. Its master link is turned to the new
        // master, and other internal targets are worked out from the old part and written relative
        // to the new one. External targets stay as they are.
        for (auto relationship : model().relationships(layout.part).items()) {
            if (relationship.type == schema::rel::slide_master)
                relationship.target = name.relative_target(master_);
            else if (!relationship.external)
                if (auto target = opc::target_part(layout.part, relationship))
                    relationship.target = name.relative_target(*target);
            relationships.add_with_id(relationship);
        }
        model().set_relationships(name, relationships);
        list_in_master(name);
        adopted_.emplace(layout.part.key(), name);
        // The copy joins the candidates, so a later layout of the same name or type is matched to
        // it instead of being copied too.
        layouts_.push_back({name, layout.name, layout.type});
        return name;
    }

    // A master holds a layout in two places, its relationships and its layout list, joined by the
    // relationship id, so both are written here.
    void list_in_master(const opc::PartName& layout) {
        auto relationships = model().relationships(master_);
        auto id = relationships.add(std::string(schema::rel::slide_layout),
                                    master_.relative_target(layout));
        model().set_relationships(master_, relationships);
        pugi::xml_document xml;
        if (auto parsed = opc::parse_xml(xml, model().read(master_)); !parsed)
            throw damaged_input(model().file_of(master_), master_,
                                opc::not_well_formed(master_.str(), parsed));
        auto root = xml.document_element();
        auto list = layout_list_of(root);
        auto entry = list.append_child(opc::sibling_name(root, "sldLayoutId").c_str());
        // Master and layout ids share one range in a presentation and must not coincide, so this
        // one comes from the pool that holds the master ids too.
        entry.append_attribute("id") = destination_.master_ids.take();
        entry.append_attribute((opc::namespace_prefix(root, schema::rel_ns, "r") + "id").c_str()) =
            id.c_str();
        model().put(master_, opc::write_xml(xml));
    }

    Document& destination_;
    opc::PartName master_;
    std::vector<Layout> layouts_;
    std::unordered_map<std::string, opc::PartName> adopted_;
};

// Unlists the masters the import added that none of its slides uses any more (the slides
// that were there before use masters that were there before).
void unlist_unused_masters(Document& destination, const opc::PendingChanges& insertion,
                           const std::vector<opc::PartName>& slides) {
    auto& model = destination.model;
    // Collected from the slides as they are now, so this has to run after they were rethemed.
    std::set<opc::PartName> used;
    for (const auto& slide : slides) {
        if (auto master = master_of_slide(model, slide))
            used.insert(*master);
    }
    auto editor = model.edit_xml(destination.presentation);
    auto root = editor.root();
    const auto& relationships = model.live_relationships(destination.presentation);
    auto id_name = opc::namespace_prefix(root, schema::rel_ns, "r") + "id";
    auto list = root.select_node("*[local-name()='sldMasterIdLst']").node();
    // The next entry is fetched ahead because the loop may remove the current one.
    for (auto entry = list.first_child(), next = entry.next_sibling(); entry;
         entry = next, next = next.next_sibling()) {
        std::string id = entry.attribute(id_name.c_str()).value();
        const auto* relationship = relationships.find(id);
        auto master = opc::target_part(destination.presentation, relationship);
        // An entry that leads to no part is left alone, as are masters from before the import.
        if (!master || used.contains(*master) || insertion.existed_before(*master))
            continue;
        editor.remove(entry);
        model.remove_relationship(destination.presentation, id);
        // The index must not go on naming a master that is no longer listed.
        std::erase_if(destination.families,
                      [&](const auto& family) { return family.second.master == *master; });
    }
}

// Removes the parts the import added that nothing reaches any more. Only the relationships the
// import added or changed can lead to a new part, so the walk starts there and goes no further
// than new parts.
void remove_unreachable_new_parts(Document& destination, const opc::PendingChanges& insertion) {
    auto& model = destination.model;
    std::set<opc::PartName> reached;
    std::vector<opc::PartName> pending;
    // Queues a target only if it is a new part met for the first time. This ends the walk where
    // parts refer to each other, as a master and its layouts do.
    auto follow = [&](const opc::PartName& part, const opc::Relationship& relationship) {
        auto target = opc::target_part(part, relationship);
        if (target && model.contains(*target) && !insertion.existed_before(*target) &&
            reached.insert(*target).second)
            pending.push_back(*target);
    };
    // An added relationship may have been removed again since, so each id is looked up afresh.
    for (const auto& [part, id] : insertion.added_relationships()) {
        if (const auto* relationship = model.live_relationships(part).find(id))
            follow(part, *relationship);
    }
    // A changed relationships part stands for the part it belongs to, whose relationships are then
    // all followed.
    for (const auto& part : insertion.changed_names()) {
        if (auto source = part.rels_source(); source && model.contains(*source))
            pending.push_back(*source);
    }
    while (!pending.empty()) {
        auto part = pending.back();
        pending.pop_back();
        for (const auto& relationship : model.live_relationships(part).items())
            follow(part, relationship);
    }
    std::vector<opc::PartName> doomed;
    for (const auto& part : insertion.added_names()) {
        // Relationships parts are not the target of any relationship, so they would wrongly count
        // as unreached.
        if (part.rels_source() || reached.contains(part))
            continue;
        doomed.push_back(part);
    }
    for (const auto& part : doomed)
        model.remove(part);
}

} // namespace

void apply_destination_theme(Document& destination, const opc::PendingChanges& insertion,
                             std::size_t index, const std::vector<opc::PartName>& slides) {
    // The imported slides are already in the list. At index 3 the slide followed is number 2,
    // counting from 0; at index 0 with 4 imported slides, it is number 4, the first one after
    // them.
    auto followed = presentation_xml(destination).slide(index > 0 ? index - 1 : slides.size());
    const auto* relationship = followed
                                   ? destination.model.live_relationships(destination.presentation)
                                         .find(followed->relationship_id)
                                   : nullptr;
    auto slide = opc::target_part(destination.presentation, relationship);
    auto master = slide ? master_of_slide(destination.model, *slide) : std::nullopt;
    // With no neighbour to take a master from, the slides keep the look they came with.
    if (!master)
        return;
    Rethemer rethemer(destination, *master);
    for (const auto& imported : slides)
        rethemer.retheme(imported);
    unlist_unused_masters(destination, insertion, slides);
    remove_unreachable_new_parts(destination, insertion);
}

} // namespace hapchigi::pml
