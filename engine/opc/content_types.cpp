/*
 * Reads, writes and edits the two maps that give a part its content type: defaults by extension
 * and overrides by part name, where an override wins. parse() fills both, and to_xml() writes them
 * in the maps' order, not that of the XML read. Edits go through assign() or set_override(), which
 * share put_override(); a snapshot() taken before an edit lets restore() put back the records it
 * touched.
 */
#include "engine/opc/content_types.h"

#include "engine/opc/schema.h"
#include "engine/opc/xml_text.h"

namespace hapchigi::opc {
std::optional<ContentTypes> ContentTypes::parse(std::string_view xml) {
    pugi::xml_document document;
    if (!parse_xml(document, xml))
        return std::nullopt;
    auto root = document.document_element();
    if (local_name(root.name()) != "Types")
        return std::nullopt;
    ContentTypes out;
    for (auto node : root.children()) {
        auto name = local_name(node.name());
        TypeString type = node.attribute("ContentType").value();
        if (name == "Default") {
            std::string extension = node.attribute("Extension").value();
            // "PNG" is stored under "png" but written back as "PNG". Of two defaults for one
            // extension, the later wins.
            out.defaults_[lower_ascii(extension)] = {extension, type};
        } else if (name == "Override") {
            std::string_view part = node.attribute("PartName").value();
            if (part.empty() || part.front() != '/')
                continue;
            auto resolved = PartName::root().resolve(part);
            if (!resolved)
                continue;
            out.put_override(*resolved, type);
        }
    }
    return out;
}

std::string ContentTypes::to_xml() const {
    std::size_t values = 0;
    for (const auto& [key, entry] : defaults_)
        values += entry.first.size() + entry.second.size();
    for (const auto& [part, type] : overrides_)
        values += part.str().size() + type.size();
    ListXmlWriter out("Types", schema::content_types_ns, defaults_.size() + overrides_.size(),
                      values);
    for (const auto& [key, entry] : defaults_)
        out.element("Default", {{"Extension", entry.first}, {"ContentType", entry.second}});
    for (const auto& [part, type] : overrides_) {
        // parse() skips an override whose name lacks the leading slash, so one is put before the
        // target.
        auto name = PartName::root().relative_target(part).insert(0, "/");
        out.element("Override", {{"PartName", name}, {"ContentType", type}});
    }
    return std::move(out).finish();
}

std::optional<std::string> ContentTypes::of(const PartName& part) const {
    if (auto found = overrides_.find(part); found != overrides_.end())
        return found->second.str();
    if (auto found = defaults_.find(part.extension()); found != defaults_.end())
        return found->second.second.str();
    return std::nullopt;
}

std::string type_by_extension(std::string_view extension) {
    static const std::map<std::string_view, std::string_view> known{
        {"rels", schema::content_type::relationships},
        {"xml", "application/xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"svg", "image/svg+xml"},
        {"emf", "image/x-emf"},
        {"wmf", "image/x-wmf"},
        {"mp4", "video/mp4"},
        {"m4a", "audio/mp4"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
    };
    // The lookup is exact, so the extension must come in lower case: "PNG" would give
    // application/octet-stream.
    auto found = known.find(extension);
    return std::string(found == known.end() ? "application/octet-stream" : found->second);
}

void ContentTypes::assign(const PartName& part, const std::string& type) {
    auto extension = part.extension();
    auto found = defaults_.find(extension);
    // With no default for "png", the first image/png part makes one, a second needs no override,
    // and a png part of another type gets an override. The new default also covers other png parts
    // that have no override. An empty extension is never given a new default.
    if (found == defaults_.end() && !extension.empty()) {
        overrides_.erase(part);
        defaults_[extension] = {extension, type};
    } else if (found != defaults_.end() && found->second.second == type) {
        overrides_.erase(part);
    } else {
        set_override(part, type);
    }
}

void ContentTypes::set_override(const PartName& part, std::string type) {
    put_override(part, TypeString(type));
}

void ContentTypes::put_override(const PartName& part, TypeString type) {
    auto [place, added] = overrides_.try_emplace(part, type);
    if (added)
        return;
    // Names written differently can still compare equal as keys. A map key cannot be changed in
    // place, so the entry is then erased and made again under the new spelling.
    if (place->first.str() == part.str()) {
        place->second = std::move(type);
        return;
    }
    overrides_.erase(place);
    overrides_.emplace(part, std::move(type));
}

void ContentTypes::remove(const PartName& part) {
    overrides_.erase(part);
}

// The default is kept as well as the override, because assign() may add one. An empty optional
// records that there was none.
ContentTypes::Snapshot ContentTypes::snapshot(const PartName& part) const {
    Snapshot out{part, std::nullopt, std::nullopt};
    if (auto found = defaults_.find(part.extension()); found != defaults_.end())
        out.by_default = found->second;
    if (auto found = overrides_.find(part); found != overrides_.end())
        out.by_override = *found;
    return out;
}

// Erases records that the snapshot lacks. Parts of one extension share its default, so snapshots
// must go back latest first: otherwise a newer one could bring back a default that an older one
// had erased.
void ContentTypes::restore(const Snapshot& snapshot) {
    auto extension = snapshot.part.extension();
    if (snapshot.by_default)
        defaults_.insert_or_assign(extension, *snapshot.by_default);
    else
        defaults_.erase(extension);
    if (snapshot.by_override)
        put_override(snapshot.by_override->first, snapshot.by_override->second);
    else
        overrides_.erase(snapshot.part);
}

bool is_xml_part(const PartName& part, std::string_view content_type) {
    // Only the name is put in lower case; the type is compared as given. With an empty type, the
    // name alone decides.
    auto name = lower_ascii(part.str());
    return content_type.ends_with("+xml") || content_type == "application/xml" ||
           content_type == "text/xml" || name.ends_with(".xml") || name.ends_with(".rels");
}

} // namespace hapchigi::opc
