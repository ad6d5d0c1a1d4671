#include "engine/pml/presentation.h"

#include "engine/files/converter.h"
#include "engine/files/error.h"
#include "engine/files/output_file.h"
#include "engine/files/same_file.h"
#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/pml/app_properties.h"
#include "engine/pml/carry_over.h"
#include "engine/pml/decks_ahead.h"
#include "engine/pml/destination_theme.h"
#include "engine/pml/document.h"
#include "engine/pml/input_file.h"
#include "engine/pml/mends.h"
#include "engine/pml/messages.h"
#include "engine/pml/outline.h"
#include "engine/pml/output_format.h"
#include "engine/pml/sections.h"
#include "engine/pml/slide_importer.h"
#include "engine/pml/slides_taken_out.h"
#include "engine/pml/strict_namespaces.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace hapchigi::pml {
namespace {

std::vector<opc::PartName> selected_slides(const Outline& outline, const InsertOptions& options,
                                           const std::filesystem::path& file) {
    if (!options.slides)
        return outline.slides;
    const auto count = static_cast<long long>(outline.slides.size());
    const auto first = options.slides->first;
    const auto last = options.slides->last.value_or(count);
    if (first < 1 || last < first || last > count)
        throw Error(
            ErrorKind::request, file,
            translate("has %1$s slides; slides %2$s to %3$s cannot be inserted",
                      {std::to_string(count), std::to_string(first), std::to_string(last)}));
    return {outline.slides.begin() + static_cast<std::ptrdiff_t>(first - 1),
            outline.slides.begin() + static_cast<std::ptrdiff_t>(last)};
}

// Macros live in the VBA project the presentation part points at, and in what it points at.
// Returns whether there were any.
bool remove_macros(Document& document) {
    auto& model = document.model;
    auto relationships = model.relationships(document.presentation);
    std::vector<opc::PartName> doomed;
    for (const auto& relationship : relationships.items()) {
        if (relationship.type != schema::rel::vba_project || relationship.external)
            continue;
        if (auto part = opc::target_part(document.presentation, relationship))
            doomed.push_back(*part);
        relationships.remove(relationship.id);
        break;
    }
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        if (!model.contains(doomed[i]))
            continue;
        for (const auto& relationship : model.relationships(doomed[i]).items()) {
            auto target = opc::target_part(doomed[i], relationship);
            if (target)
                doomed.push_back(*target);
        }
    }
    if (doomed.empty())
        return false;
    for (const auto& part : doomed)
        model.remove(part);
    model.set_relationships(document.presentation, relationships);
    return true;
}

// own_file: what the presentation's last save wrote; returns what this one wrote.
files::FileStamp write_package(const Document& document, const files::SaveTarget& target,
                               std::optional<files::FileStamp> own_file = std::nullopt,
                               const opc::Progress& progress = {}) {
    AppProperties app(document);
    opc::PackageWriter writer(target, own_file);
    document.model.write(writer, progress, app.watch());
    writer.finish_copies();
    app.write(writer);
    return writer.commit();
}

// LibreOffice writes the other formats from the finished package, in a private folder; the
// result then replaces the target as a package would.
void write_converted(const Document& document, const OutputFormat& format,
                     const files::SaveTarget& target) {
    const auto& file = target.requested();
    files::TemporaryFolder folder;
    auto package = folder.path() / "presentation.pptx";
    write_package(document, files::SaveTarget(package));
    std::vector<std::filesystem::path> converted;
    try {
        // Seen where it will be, so that its relative links name the files beside the output.
        converted = files::convert(
            {package},
            {.input_filter = "Impress MS PowerPoint 2007 XML",
             .output_filter = std::string(format.converter_filter),
             .seen_in = std::filesystem::absolute(file).lexically_normal().parent_path()},
            folder);
    } catch (const files::Error& error) {
        throw Error(ErrorKind::converter, file,
                    translate("cannot be written: %1$s", {error.detail()}));
    }
    if (converted.front().empty())
        throw Error(ErrorKind::converter, file, translate("LibreOffice could not write it"));
    files::save_finished_file(converted.front(), target);
}

// Takes back what an insertion changed unless it is kept, and tells what it has added so far.
class PendingInsertion {
public:
    explicit PendingInsertion(Document& document)
        : document_(document), changes_(document.model), slide_count_(document.slide_count),
          notes_master_(document.notes_master), comment_authors_(document.comment_authors) {}
    PendingInsertion(const PendingInsertion&) = delete;
    PendingInsertion& operator=(const PendingInsertion&) = delete;
    // The package's changes are taken back after this, by changes_ going.
    ~PendingInsertion() {
        if (kept_)
            return;
        document_.slide_count = slide_count_;
        document_.notes_master = notes_master_;
        document_.comment_authors = comment_authors_;
        forget_index(document_);
    }
    const opc::PendingChanges& changes() const noexcept { return changes_; }
    void keep() noexcept {
        changes_.keep();
        kept_ = true;
    }

private:
    Document& document_;
    opc::PendingChanges changes_;
    std::size_t slide_count_;
    std::optional<opc::PartName> notes_master_;
    std::optional<opc::PartName> comment_authors_;
    bool kept_ = false;
};

// What an insertion takes from its input.
struct Incoming {
    const SourceDeck& deck;
    const opc::PartName& presentation;
    const pugi::xml_document& presentation_xml;
    const std::vector<opc::PartName>& slides; // in the input's own slide order
};

// The slides and what they carry over, added to the package but not yet listed by its
// presentation part.
ImportResult import_slides(Document& document, const opc::PendingChanges& changes,
                           const Incoming& incoming, const opc::Progress& progress) {
    index_document(document);
    auto imported = SlideImporter(document, incoming.deck).import(incoming.slides, progress);
    carry_over_references(document, changes, incoming.deck, incoming.presentation,
                          incoming.presentation_xml, incoming.slides, imported.slides);
    return imported;
}

// Returns the new relationship's id.
std::string link_from_presentation(Document& document, std::string_view type,
                                   const opc::PartName& part) {
    return document.model.add_relationship(document.presentation, std::string(type),
                                           document.presentation.relative_target(part));
}

// The comment authors part has no list in the presentation part, only its relationship.
void list_masters(Document& document, PresentationXml& xml, const ImportResult& imported) {
    for (const auto& master : imported.masters)
        xml.add_master({document.master_ids.take(),
                        link_from_presentation(document, schema::rel::slide_master, master)});
    if (imported.notes_master)
        xml.set_notes_master(
            link_from_presentation(document, schema::rel::notes_master, *imported.notes_master));
    if (imported.comment_authors)
        link_from_presentation(document, schema::rel::comment_authors, *imported.comment_authors);
}

// Returns the slides' new ids, in the order of `slides`.
std::vector<unsigned long long> list_slides(Document& document, PresentationXml& xml,
                                            std::size_t index,
                                            const std::vector<opc::PartName>& slides) {
    std::vector<ListedPart> listed;
    std::vector<unsigned long long> ids;
    for (const auto& slide : slides) {
        ids.push_back(document.slide_ids.take());
        listed.push_back({ids.back(), link_from_presentation(document, schema::rel::slide, slide)});
    }
    xml.add_to_sections(index, ids);
    if (index == document.slide_count)
        xml.append_slides(listed);
    else
        xml.insert_slides(index, listed);
    return ids;
}

// Links what an import added into the presentation part, the slides after slide `index`.
void list_imported(Document& document, const ImportResult& imported, std::size_t index,
                   const Incoming& incoming) {
    auto xml = presentation_xml(document);
    list_masters(document, xml, imported);
    auto ids = list_slides(document, xml, index, imported.slides);
    carry_over_sections(document, incoming.deck, incoming.presentation, incoming.slides, ids);
}

} // namespace

struct Presentation::Impl {
    // Every input stays open: unchanged parts are copied from it when saving.
    std::vector<std::unique_ptr<opc::SourcePackage>> inputs;
    Document document;
    std::filesystem::path file;

    // What the last save wrote: saving over it again has nothing of the user's to lose.
    std::optional<files::FileStamp> written;
    // `file` was named as an output by save_as_later() and is written by the next save.
    bool output_named = false;
    std::vector<std::string> notes; // see SaveReport

    // The inputs as the user named them.
    std::vector<std::filesystem::path> input_files() const {
        std::vector<std::filesystem::path> files;
        for (const auto& input : inputs)
            files.push_back(input->display_name());
        return files;
    }
    bool is_input(const std::filesystem::path& file) const {
        return std::ranges::any_of(
            inputs, [&](const auto& input) { return input->display_name() == file; });
    }
};

Presentation::Presentation(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Presentation::Presentation(Presentation&&) noexcept = default;
Presentation& Presentation::operator=(Presentation&&) noexcept = default;
Presentation::~Presentation() = default;

Presentation Presentation::open(const std::filesystem::path& file,
                                const ConvertedInputs* converted) try {
    auto deck = open_deck(file, converted);
    try {
        auto outline = read_outline(*deck, file);
        Document document{.model = opc::Package(*deck),
                          .presentation = outline.presentation,
                          .slide_count = outline.slides.size(),
                          .notes_master = outline.notes_master};
        if (!outline.repeated_slides.empty())
            presentation_xml(document).remove_slides(outline.repeated_slides);
        for (const auto& master : outline.masters)
            link_layouts_to_master(document.model, master);
        mend_document(document, deck->dangling_relationships());
        for (const auto& part : document.model.name_list())
            if (deck->left_out(part))
                document.model.remove(part);
        auto notes = deck->notes();
        std::vector<std::unique_ptr<opc::SourcePackage>> inputs;
        inputs.push_back(std::move(*deck).release_package());
        return Presentation(std::make_unique<Impl>(Impl{std::move(inputs), std::move(document),
                                                        std::filesystem::absolute(file),
                                                        std::nullopt, false, std::move(notes)}));
    } catch (const opc::Error&) {
        rethrow_package_error(file);
    }
} catch (const std::bad_alloc&) {
    throw out_of_memory(file, Activity::reading);
}

Presentation Presentation::open_without_slides(const std::filesystem::path& file,
                                               const ConvertedInputs* converted) {
    auto presentation = open(file, converted);
    try {
        take_out_every_slide(presentation.impl_->document);
    } catch (const opc::Error&) {
        rethrow_package_error(file);
    }
    return presentation;
}

std::size_t Presentation::slide_count() const {
    return impl_->document.slide_count;
}

const std::filesystem::path& Presentation::file() const {
    return impl_->file;
}

void Presentation::insert_from_file(const std::filesystem::path& file, long long index,
                                    const InsertOptions& options,
                                    const opc::Progress& progress) try {
    auto& current = impl_->document;
    if (index < 0 || index > static_cast<long long>(current.slide_count))
        throw Error(ErrorKind::request, impl_->file,
                    translate("cannot insert after slide %1$s: the presentation has %2$s slides",
                              {std::to_string(index), std::to_string(current.slide_count)}));
    const auto after = static_cast<std::size_t>(index);
    // What this presentation saves to is no input of its own: its bytes are about to be replaced.
    if ((impl_->written || impl_->output_named) && files::same_file(file, impl_->file))
        throw Error(ErrorKind::request, file,
                    translate("is the file this presentation is saved to; choose another input"));
    auto deck = options.ahead ? options.ahead->take(file) : nullptr;
    const bool opened_ahead = deck != nullptr;
    if (!deck)
        deck = open_deck(file, options.converted);
    try {
        const auto& outline = deck->outline(file);
        auto slides = selected_slides(outline, options, file);
        Incoming incoming{*deck, outline.presentation, *outline.presentation_xml, slides};
        PendingInsertion pending(current);
        auto imported = import_slides(current, pending.changes(), incoming, progress);
        list_imported(current, imported, after, incoming);
        if (options.destination_theme)
            apply_destination_theme(current, pending.changes(), after, imported.slides);
        current.slide_count += imported.slides.size();
        auto notes = deck->notes();
        impl_->inputs.push_back(std::move(*deck).release_package());
        pending.keep();
        std::ranges::move(notes, std::back_inserter(impl_->notes));
        if (opened_ahead)
            options.ahead->give_back(std::move(deck));
    } catch (const opc::Error& error) {
        // Inputs are named as the user named them (see SourcePackage::display_name), so the
        // error names the input at fault, this one or an earlier one.
        throw package_error(error, error.archive().empty() ? file : error.archive(),
                            Activity::reading);
    } catch (const std::length_error&) {
        throw Error(ErrorKind::refused, file,
                    translate("cannot be inserted: the presentation has run out of free ids"));
    }
} catch (const std::bad_alloc&) {
    throw out_of_memory(file, Activity::reading);
}

files::SaveTarget Presentation::save_target(const std::filesystem::path& file) const {
    if (file.empty())
        throw Error(ErrorKind::request, {}, translate("the output path is empty"));
    output_format(file);
    auto target = [&] {
        try {
            return files::SaveTarget(file);
        } catch (const files::Error& error) {
            throw file_error(error, file, Activity::writing);
        }
    }();
    // Saving a presentation over its own file is what saving is; over another of its inputs,
    // it would take the place of a file the user still has in mind.
    try {
        if (!target.is(impl_->file))
            target.refuse_any_of(impl_->input_files());
    } catch (const files::Error& error) {
        throw Error(ErrorKind::request, file, error.detail());
    }
    return target;
}

SaveReport Presentation::save_as(const std::filesystem::path& file, const opc::Progress& progress) {
    return save_as(save_target(file), progress);
}

SaveReport Presentation::save_as(const files::SaveTarget& target,
                                 const opc::Progress& progress) try {
    const auto& file = target.requested();
    auto format = output_format(file);
    // What only this output needs (its format's content type, no macros where it holds none)
    // is taken back once it is written, however that ends: copying the presentation for it
    // instead would cost as much as the save.
    auto& output = impl_->document;
    opc::PendingChanges for_this_output(output.model);
    output.model.set_main_content_type(output.presentation, std::string(format.main_content_type));
    SaveReport report{.notes = impl_->notes};
    if (!format.keeps_macros)
        report.macros_removed = remove_macros(output);
    try {
        if (format.converter_filter.empty()) {
            impl_->written = write_package(output, target, impl_->written, progress);
        } else {
            write_converted(output, format, target);
            impl_->written.reset();
        }
    } catch (const opc::Error& error) {
        // A part found damaged while it was copied is the fault of the input it came from.
        if (impl_->is_input(error.archive()))
            throw package_error(error, error.archive(), Activity::reading);
        throw package_error(error, file, Activity::writing);
    } catch (const files::Error& error) {
        throw file_error(error, file, Activity::writing);
    }
    impl_->file = std::filesystem::absolute(file);
    return report;
} catch (const std::bad_alloc&) {
    throw out_of_memory(target.requested(), Activity::writing);
}

void Presentation::save_as_later(const files::SaveTarget& target) {
    const auto& file = target.requested();
    try {
        // Taken as the save will take it, and let go unwritten: a folder that cannot take the
        // save's temporary file is refused now rather than at the save.
        files::OutputFile{target};
    } catch (const files::Error& error) {
        throw file_error(error, file, Activity::writing);
    }
    impl_->file = std::filesystem::absolute(file);
    impl_->output_named = true;
}

SaveReport Presentation::save(const opc::Progress& progress) {
    return save_as(impl_->file, progress);
}

} // namespace hapchigi::pml
