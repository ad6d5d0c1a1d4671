/*
 * Copies slides, and the parts they lead to, from a source deck into the destination by walking
 * relationships depth first. copy() maps the relationships of a part, follow() decides how each
 * target is brought over, and that often leads back to copy(). copied_ maps source part keys to
 * destination names and is filled before a part's own links are followed, which ends cycles and
 * keeps a shared part single. Masters, media, the notes master and comment authors are first
 * matched with what the destination holds. import() moves its result out, so it is meant to be
 * called once per importer.
 */
#include "engine/pml/slide_importer.h"

#include "engine/opc/content_types.h"
#include "engine/opc/error.h"
#include "engine/opc/xml_text.h"
#include "engine/pml/comment_authors.h"
#include "engine/pml/error.h"
#include "engine/pml/identity.h"
#include "engine/pml/master_xml.h"
#include "engine/pml/mends.h"
#include "engine/pml/messages.h"
#include "engine/pml/outline.h"
#include "engine/pml/related_parts.h"

#include <unordered_set>

namespace hapchigi::pml {
SlideImporter::SlideImporter(Document& destination, const SourceDeck& source)
    : destination_(destination), source_(source) {}

ImportResult SlideImporter::import(const std::vector<opc::PartName>& slides,
                                   const opc::Progress& progress) {
    // Names first, so that jumps between the imported slides find each other.
    for (const auto& slide : slides) {
        // A slide listed twice gets one name and one copy, yet appears twice in result_.slides.
        // None of these names is in the model yet, so the loop relies on free_name() not giving
        // the same one twice.
        if (!copied_.contains(slide.key()))
            copied_.emplace(slide.key(),
                            destination_.model.free_name(opc::PartName("/ppt/slides/slide1.xml")));
    }
    for (const auto& slide : slides) {
        const auto& name = copied_.at(slide.key());
        // Only a repeated slide is already present: a jump from another slide gets the reserved
        // name from follow() without copying anything.
        if (!destination_.model.contains(name))
            copy(slide, name);
        result_.slides.push_back(name);
        if (progress)
            progress(result_.slides.size(), slides.size());
    }
    return std::move(result_);
}

// A part without one is given the type of its extension, as the opened presentation's parts
// are when it is saved.
std::string SlideImporter::content_type(const opc::PartName& part) const {
    auto type = source_.content_type(part);
    return type ? *type : opc::type_by_extension(part.extension());
}

std::optional<opc::PartName> SlideImporter::follow(const opc::Relationship& relationship,
                                                   const opc::PartName& target) {
    // This also answers for parts still being copied, so a layout that points back at its master
    // gets the master's new name and no second copy.
    if (auto found = copied_.find(target.key()); found != copied_.end())
        return found->second;
    const auto& type = relationship.type;
    // An empty result makes map_relationships() drop the id. Copying the target instead would pull
    // in a whole slide nobody asked for.
    if (type == schema::rel::slide)
        return std::nullopt; // a slide that is not imported
    if (type == schema::rel::slide_layout)
        return layout(target);
    if (type == schema::rel::slide_master)
        return master(target);
    if (type == schema::rel::notes_master)
        return notes_master(target);
    if (type == schema::rel::comments)
        return comments(target);
    auto part_type = content_type(target);
    // Only media without relationships of its own is shared, since equal bytes then mean an equal
    // part.
    if (is_media_type(part_type) && source_.relationships(target).empty()) {
        if (auto shared = shared_media(target, part_type))
            return shared;
        auto name = copy(target);
        auto origin = source_.origin(target);
        // Recorded so that later media with the same bytes, from this deck or another, can reuse
        // this copy.
        destination_.media[media_key(origin->entry, part_type)].push_back(name);
        return name;
    }
    return copy(target);
}

opc::PartName SlideImporter::copy(const opc::PartName& part) {
    return copy(part, destination_.model.free_name(part));
}

opc::PartName SlideImporter::copy(const opc::PartName& part, const opc::PartName& name) {
    // Has to come before map_relationships(): a notes slide and its slide link to each other, and
    // without this entry the walk would not end.
    copied_.insert_or_assign(part.key(), name);
    auto type = content_type(part);
    std::unordered_set<std::string> dropped;
    const auto source_relationships = source_.relationships(part);
    auto relationships = map_relationships(part, name, source_relationships, dropped);
    if (type == schema::content_type::notes_slide)
        link_notes_master(name, relationships);
    auto& model = destination_.model;
    // With nothing dropped, or in a part that is not XML, the source's bytes are taken over
    // unparsed. Otherwise the XML is rewritten, because it would still name relationships that no
    // longer exist.
    if (dropped.empty() || !opc::is_xml_part(part, type)) {
        model.put_copy(name, *source_.origin(part));
    } else {
        pugi::xml_document document;
        if (auto parsed = opc::parse_xml(document, source_.read(part)); !parsed)
            throw damaged_input(source_.display_name(), part,
                                opc::not_well_formed(part.str(), parsed));
        clear_references(document.document_element(), dropped);
        model.put(name, opc::write_xml(document));
    }
    model.set_content_type(name, type);
    // Parts of a deck made on the same template as the output's keep their relationships as
    // they were written, to the letter: then they are copied too.
    std::optional<opc::RawOrigin> written;
    // One renamed target, say slideLayout1.xml now slideLayout5.xml, makes the two lists differ;
    // `written` then stays empty and the relationships are written anew.
    if (relationships.items() == source_relationships.items() &&
        source_.relationships_as_written(part))
        written = source_.origin(part.rels_name());
    model.set_relationships(name, std::move(relationships), written);
    return name;
}

// The relationships of `part` copied as `name`: each target brought over (or mended, where the
// source lacks it), and the ids of those that cannot be kept added to `dropped`.
opc::Relationships SlideImporter::map_relationships(const opc::PartName& part,
                                                    const opc::PartName& name,
                                                    const opc::Relationships& source_relationships,
                                                    std::unordered_set<std::string>& dropped) {
    // Relationship ids are kept, because the part's XML refers to its targets by id. Only the
    // target paths change, rebuilt relative to `name`.
    opc::Relationships relationships;
    for (const auto& relationship : source_relationships.items()) {
        // External targets, and fragments of the part itself ("#_ftn1"), stay as they are.
        if (relationship.external || relationship.target.starts_with("#")) {
            relationships.add_with_id(relationship);
            continue;
        }
        auto target = opc::target_part(part, relationship);
        // Three cases are treated alike: a link that resolves to no part, a part the source does
        // not contain, and one it leaves out. The relationship's type then decides what happens.
        if (!target || !source_.contains(*target) || source_.left_out(*target)) {
            switch (missing_target(relationship.type)) {
            case MissingTarget::refuse:
                throw damaged_input(source_.display_name(), part.rels_name(),
                                    translate("%1$s points at a missing part (%2$s)",
                                              {part.rels_name().str(), relationship.target}));
            case MissingTarget::drop:
                dropped.insert(relationship.id);
                break;
            case MissingTarget::theme:
                relationships.add_with_id({relationship.id, relationship.type,
                                           name.relative_target(copy_of_a_theme(destination_)),
                                           false});
                break;
            case MissingTarget::notes_master:
                break; // linked below
            }
            continue;
        }
        auto mapped = *target == part ? std::optional(name) : follow(relationship, *target);
        if (!mapped) {
            dropped.insert(relationship.id);
            continue;
        }
        relationships.add_with_id(
            {relationship.id, relationship.type, name.relative_target(*mapped), false});
    }
    return relationships;
}

opc::PartName SlideImporter::layout(const opc::PartName& part) {
    auto relationships = source_.relationships(part);
    const auto* to_master = relationships.find_type(schema::rel::slide_master);
    auto master_part = opc::target_part(part, to_master);
    // The master goes first, because it either brings its layouts along or maps them to those of
    // an existing family. While a master is being copied, this method is entered again for each
    // layout it links to; master() then returns at once and the copy() at the end does the work.
    if (master_part && source_.contains(*master_part))
        master(*master_part);
    if (auto found = copied_.find(part.key()); found != copied_.end())
        return found->second;
    return copy(part); // a layout its master does not list
}

opc::PartName SlideImporter::master(const opc::PartName& part) {
    if (auto found = copied_.find(part.key()); found != copied_.end())
        return found->second;
    auto identity = family_identity(source_, part, &destination_.identities);
    // A family with the same identity stands in for this master, and nothing is copied. Its
    // layouts are matched one by one; a layout without a match stays out of copied_, so layout()
    // copies it later and links it to the existing master.
    if (auto existing = destination_.families.find(identity_value(identity.master));
        existing != destination_.families.end()) {
        copied_.emplace(part.key(), existing->second.master);
        for (const auto& [layout_key, layout_identity] : identity.layouts) {
            if (const auto* layout = existing->second.layout(layout_identity))
                copied_.emplace(layout_key, *layout);
        }
        return existing->second.master;
    }
    auto name = copy(part);
    auto& model = destination_.model;
    make_layout_list_sound(model, name, destination_.master_ids, &destination_.identities);
    // Filled after the copy, when copied_ knows the new names of the layouts. A layout that was
    // not brought over is left out.
    Family family{name, {}};
    for (const auto& [layout_key, layout_identity] : identity.layouts) {
        if (auto copied = copied_.find(layout_key); copied != copied_.end())
            family.add_layout(layout_identity, copied->second);
    }
    family.layouts.shrink_to_fit();
    link_layouts_to_master(model, name);
    // From here on, a master with the same identity, also from another deck, reuses this one.
    destination_.families.emplace(identity_value(identity.master), std::move(family));
    result_.masters.push_back(name);
    return name;
}

opc::PartName SlideImporter::comments(const opc::PartName& part) {
    // Comments name their authors by ids from their own deck's list, so a plain copy is not
    // enough: adopt() rewrites the copied bytes to fit the output's list.
    auto name = copy(part);
    auto& model = destination_.model;
    auto source_main =
        opc::linked_part(source_, opc::PartName::root(), schema::rel::office_document);
    auto source_authors =
        source_main ? opc::linked_part(source_, *source_main, schema::rel::comment_authors)
                    : std::nullopt;
    // Without an author list in the source, an empty text is passed instead.
    CommentAuthors theirs(source_authors ? source_.read(*source_authors) : "");
    if (!destination_.comment_authors)
        destination_.comment_authors =
            opc::linked_part(model, destination_.presentation, schema::rel::comment_authors);
    CommentAuthors ours(destination_.comment_authors ? model.read(*destination_.comment_authors)
                                                     : "");
    model.put(name, ours.adopt(model.read(name), theirs));
    // The usual name is taken when free. Only a newly made list is reported in the result; one
    // that was already there is just updated.
    if (!destination_.comment_authors) {
        opc::PartName usual("/ppt/commentAuthors.xml");
        destination_.comment_authors = model.contains(usual) ? model.free_name(usual) : usual;
        model.set_content_type(*destination_.comment_authors,
                               std::string(schema::content_type::comment_authors));
        result_.comment_authors = destination_.comment_authors;
    }
    // Written after adopt(), so that authors it adds to `ours` are saved too.
    model.put(*destination_.comment_authors, ours.bytes());
    return name;
}

// A notes slide that lacks its notes master gets the output's, else the one its own deck lists.
void SlideImporter::link_notes_master(const opc::PartName& name,
                                      opc::Relationships& relationships) {
    if (relationships.has_type(schema::rel::notes_master))
        return;
    if (!destination_.notes_master) {
        auto source_main =
            opc::linked_part(source_, opc::PartName::root(), schema::rel::office_document);
        auto own = source_main ? opc::linked_part(source_, *source_main, schema::rel::notes_master)
                               : std::nullopt;
        // Called for its side effect: it sets destination_.notes_master, ready for the call below.
        if (own && source_.contains(*own))
            notes_master(*own);
    }
    // The namespace is needed here, since the bare name would find this member function.
    pml::link_notes_master(destination_, name, relationships);
}

opc::PartName SlideImporter::notes_master(const opc::PartName& part) {
    // A presentation has at most one notes master, so the first one stays and later ones are
    // mapped to it, even if they look different.
    if (destination_.notes_master) {
        copied_.emplace(part.key(), *destination_.notes_master);
        return *destination_.notes_master;
    }
    auto name = copy(part);
    destination_.notes_master = name;
    result_.notes_master = name;
    return name;
}

std::optional<opc::PartName> SlideImporter::shared_media(const opc::PartName& part,
                                                         const std::string& type) {
    auto origin = source_.origin(part);
    // The key only narrows the search. Several parts can share one, so same_bytes() has the last
    // word.
    auto candidates = destination_.media.find(media_key(origin->entry, type));
    if (candidates == destination_.media.end())
        return std::nullopt;
    for (const auto& candidate : candidates->second) {
        auto existing = destination_.model.origin(candidate);
        // A candidate without an origin has no package entry to compare with and is passed over.
        if (existing &&
            origin->package->same_bytes(origin->entry, *existing->package, existing->entry)) {
            // Remembered so that the next link to this part is answered at the top of follow(),
            // without comparing bytes again.
            copied_.emplace(part.key(), candidate);
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace hapchigi::pml
