/*
 * Checks a written package in passes and collects the faults as lines instead of stopping at the
 * first. Content types are read first because they help decide which entries are parsed; the
 * parsed documents feed the relationship pass, whose id tables the reference pass needs, and the
 * numeric ids come last. The passes share maps keyed by part key. A part that is not well-formed
 * is reported once and stays out of the parsed map, so later passes do not look inside it.
 */
#include "tests/support/package_soundness.h"

#include "engine/opc/error.h"
#include "engine/opc/source_package.h"
#include "engine/opc/xml_soundness.h"
#include "engine/pml/schema.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace hapchigi::testing {
namespace {

std::string lower(std::string text) {
    // tolower is undefined for negative values, which bytes outside ASCII can be as plain char,
    // hence the cast through unsigned char.
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string_view local(std::string_view name) {
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Name or type is enough: an entry without a content type is still parsed when it ends in .xml or
// .rels, and one with an unusual extension is parsed by its +xml type.
bool is_xml(const std::string& name, const std::string& type) {
    auto lowered = lower(name);
    return type.ends_with("+xml") || type == "application/xml" || type == "text/xml" ||
           lowered.ends_with(".xml") || lowered.ends_with(".rels");
}

// The prefixes an element's subtree binds to the relationships namespace, by walking up.
bool is_relationship_attribute(pugi::xml_node element, std::string_view attribute) {
    auto colon = attribute.find(':');
    // An attribute without a prefix is in no namespace, so it cannot be a relationship reference.
    if (colon == std::string_view::npos)
        return false;
    auto declaration = "xmlns:" + std::string(attribute.substr(0, colon));
    // The nearest declaration decides, as in XML scoping: when an inner element binds r to another
    // namespace, an outer binding no longer counts.
    for (auto node = element; node; node = node.parent())
        if (auto bound = node.attribute(declaration.c_str()))
            return bound.value() == pml::schema::rel_ns;
    return false;
}

struct Relationship {
    std::string type;
    std::optional<opc::PartName> target; // internal ones only
};

// Good for one run() per object: the passes add to maps that are not cleared, and the breaches are
// moved out at the end.
class Audit {
public:
    explicit Audit(const std::filesystem::path& file) : package_(file) {
        // Stores pointers, so the entries must stay in place while the audit lives. Of two entries
        // with the same key the first is kept.
        for (const auto& entry : package_.entries())
            entries_.emplace(entry.name.key(), &entry);
    }

    std::vector<std::string> run() {
        read_content_types();
        for (const auto& entry : package_.entries()) {
            // This part lists the types of the others and was checked by read_content_types()
            // above.
            if (entry.name.str() == "/[Content_Types].xml")
                continue;
            auto type = type_of(entry.name);
            if (!type)
                breach(entry.name, "has no content type");
            if (!is_xml(entry.name.str(), type.value_or("")))
                continue;
            auto bytes = package_.read(entry);
            if (auto fault = opc::xml_fault(bytes)) {
                breach(entry.name, *fault);
                continue;
            }
            // Inserted only after the fault check, so being in parsed_ means well-formed. The
            // document is loaded in place because a pugi::xml_document cannot be copied.
            auto& document = parsed_[entry.name.key()];
            document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                 pugi::encoding_auto);
        }
        // All relationship tables must be filled before the first reference is checked, or ids
        // read later would be reported as unknown.
        for (const auto& entry : package_.entries())
            if (auto owner = entry.name.rels_source())
                read_relationships(entry.name, *owner);
        for (const auto& [key, document] : parsed_)
            check_references(key, document);
        check_ids();
        return std::move(breaches_);
    }

private:
    void breach(const opc::PartName& part, const std::string& what) {
        breaches_.push_back(part.str() + ": " + what);
    }

    void read_content_types() {
        opc::PartName part("/[Content_Types].xml");
        const auto* entry = package_.find(part);
        if (!entry)
            return breach(part, "is missing");
        auto bytes = package_.read(*entry);
        if (auto fault = opc::xml_fault(bytes))
            return breach(part, *fault);
        pugi::xml_document document;
        document.load_buffer(bytes.data(), bytes.size());
        for (auto item : document.document_element().children()) {
            std::string_view kind = item.name();
            if (kind == "Default") {
                // Extensions compare without case, so "PNG" and "png" count as two defaults for
                // one extension; emplace keeps the first type.
                auto extension = lower(item.attribute("Extension").value());
                if (!defaults_.emplace(extension, item.attribute("ContentType").value()).second)
                    breach(part, "two defaults for ." + extension);
            } else if (kind == "Override") {
                // A part name is a URI: "/p%C2%A0" names the entry "p" + U+00A0.
                auto name = opc::PartName::root().resolve(item.attribute("PartName").value());
                if (!name)
                    breach(part, std::string("an override names no part: ") +
                                     item.attribute("PartName").value());
                else if (!overrides_.emplace(name->key(), item.attribute("ContentType").value())
                              .second)
                    breach(part, "two overrides for " + name->str());
            }
        }
    }

    // An override wins over the extension's default, so a slide can have its own type while other
    // .xml parts share a general one.
    std::optional<std::string> type_of(const opc::PartName& part) const {
        if (auto found = overrides_.find(part.key()); found != overrides_.end())
            return found->second;
        if (auto found = defaults_.find(part.extension()); found != defaults_.end())
            return found->second;
        return std::nullopt;
    }

    void read_relationships(const opc::PartName& rels, const opc::PartName& owner) {
        auto found = parsed_.find(rels.key());
        // Not parsed means the .rels part was already reported as faulty.
        if (found == parsed_.end())
            return;
        auto& ids = relationships_[owner.key()];
        for (auto item : found->second.document_element().children()) {
            std::string id = item.attribute("Id").value();
            std::string target = item.attribute("Target").value();
            bool external = std::string_view(item.attribute("TargetMode").value()) == "External";
            std::optional<opc::PartName> resolved;
            // External targets lie outside the package and # targets point into the owner itself,
            // so neither names an entry to look for.
            if (!external && !target.starts_with("#")) {
                // Targets are relative to the owner, not to the .rels part: for
                // /ppt/slides/slide1.xml, "../media/image1.png" is /ppt/media/image1.png.
                resolved = owner.resolve(target);
                if (!resolved || !entries_.contains(resolved->key()))
                    breach(rels, id + " points at a missing part (" + target + ")");
            }
            // Recorded even when the target is missing, so a reference to this id does not cause a
            // second breach.
            if (!ids.emplace(id, Relationship{item.attribute("Type").value(), resolved}).second)
                breach(rels, "the id " + id + " is used twice");
        }
    }

    void check_references(const std::string& key, const pugi::xml_document& document) {
        const auto& part = entries_.at(key)->name;
        if (part.rels_source())
            return;
        // A part without relationships gets an empty table here, so its references are reported
        // too.
        const auto& ids = relationships_[key];
        // The lambda receives itself as an argument because it cannot name itself in its own body.
        // Recursion goes as deep as the elements nest.
        auto walk = [&](auto& self, pugi::xml_node element) -> void {
            for (auto attribute : element.attributes()) {
                std::string_view value = attribute.value();
                // An empty value such as r:id="" names nothing and passes.
                if (!value.empty() && is_relationship_attribute(element, attribute.name()) &&
                    !ids.contains(std::string(value)))
                    breach(part, std::string(attribute.name()) + "=\"" + std::string(value) +
                                     "\" names no relationship");
            }
            for (auto child : element.children())
                if (child.type() == pugi::node_element)
                    self(self, child);
        };
        walk(walk, document.document_element());
        auto type = type_of(part).value_or("");
        if (type.ends_with("notesSlide+xml")) {
            bool linked = false;
            for (const auto& [id, relationship] : ids)
                linked |= relationship.type == pml::schema::rel::notes_master;
            if (!linked)
                breach(part, "a notes slide without its notes master");
        }
    }

    // Slide ids, and master and layout ids, which share one space.
    void check_ids() {
        std::set<unsigned long long> slides, masters;
        auto take = [&](const opc::PartName& part, std::set<unsigned long long>& seen,
                        const char* value, unsigned long long low, unsigned long long high) {
            // A missing or non-numeric id parses as 0, below both lower bounds, and is reported as
            // out of range. It still enters the set, so a second one is also reported as used
            // twice.
            auto id = std::strtoull(value, nullptr, 10);
            if (id < low || id > high)
                breach(part, std::string("the id ") + value + " is out of range");
            if (!seen.insert(id).second)
                breach(part, std::string("the id ") + value + " is used twice");
        };
        for (const auto& [key, document] : parsed_) {
            const auto& part = entries_.at(key)->name;
            auto root = document.document_element();
            auto name = local(root.name());
            auto list = [&](std::string_view list_name) {
                for (auto child : root.children())
                    if (local(child.name()) == list_name)
                        return child;
                // A null node has no children, so a missing list simply adds no ids.
                return pugi::xml_node();
            };
            if (name == "presentation") {
                // The ranges do not overlap: slide ids end at 2147483647, and master and layout
                // ids start at 2147483648.
                for (auto item : list("sldIdLst").children())
                    take(part, slides, item.attribute("id").value(), 256, 2147483647ULL);
                for (auto item : list("sldMasterIdLst").children())
                    take(part, masters, item.attribute("id").value(), 2147483648ULL, 4294967295ULL);
            } else if (name == "sldMaster") {
                // Same set as the master ids, so a layout clashes with a master or with a layout
                // of another master that has its id.
                for (auto item : list("sldLayoutIdLst").children())
                    take(part, masters, item.attribute("id").value(), 2147483648ULL, 4294967295ULL);
            }
        }
    }

    opc::SourcePackage package_;
    std::unordered_map<std::string, const opc::Entry*> entries_;
    std::map<std::string, std::string> defaults_;      // by lower-case extension
    std::map<std::string, std::string> overrides_;     // by part key
    std::map<std::string, pugi::xml_document> parsed_; // XML parts by key
    std::unordered_map<std::string, std::map<std::string, Relationship>>
        relationships_; // by owner key
    std::vector<std::string> breaches_;
};

} // namespace

std::vector<std::string> soundness_breaches(const std::filesystem::path& package) {
    // Turns these exceptions into a line for the caller. Breaches collected before the throw are
    // lost with the Audit.
    try {
        return Audit(package).run();
    } catch (const opc::Error& error) {
        return {error.what()};
    } catch (const std::invalid_argument& error) {
        return {package.string() + ": a bad part name (" + error.what() + ")"};
    }
}

} // namespace hapchigi::testing
