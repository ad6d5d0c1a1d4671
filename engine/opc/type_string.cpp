/*
 * Stores a type's text as a pointer into a fixed table when the table has it, and as a heap string
 * when it doesn't. Text comes in through the string_view constructor, which asks known_type for
 * the table's entry and allocates only on a miss. Copies share the table entry but duplicate the
 * heap string, so no two objects own the same block. At most one of the two pointers is set, and
 * both stay null for no text; view() relies on that to pick its source.
 */
#include "engine/opc/type_string.h"

#include <array>
#include <unordered_map>

namespace hapchigi::opc {
namespace {

// The types of the parts of presentations and of what they commonly hold, in the forms they are
// written in; one missing here costs only its own copy wherever it stands.
constexpr auto known_types = std::to_array<std::string_view>({
    // relationships
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesMaster",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/handoutMaster",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/video",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/commentAuthors",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/presProps",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/viewProps",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tags",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/control",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/printerSettings",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps",
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
    "http://schemas.microsoft.com/office/2007/relationships/media",
    "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
    "http://schemas.microsoft.com/office/2011/relationships/chartStyle",
    "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/slide",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/slideLayout",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/slideMaster",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/theme",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/image",
    // content types
    "application/vnd.openxmlformats-package.relationships+xml",
    "application/vnd.openxmlformats-package.core-properties+xml",
    "application/vnd.openxmlformats-officedocument.extended-properties+xml",
    "application/vnd.openxmlformats-officedocument.custom-properties+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.presProps+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.tags+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.comments+xml",
    "application/vnd.openxmlformats-officedocument.theme+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
    "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
    "application/vnd.ms-office.drawingml.diagramDrawing+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
    "application/vnd.openxmlformats-officedocument.oleObject",
});

// Compares exact characters, so a different case or a trailing space makes a type unknown. The
// result points at the table's own entry and not into `text`, so the caller may let its buffer go
// afterwards; null means the table lacks the type. For example, the strict form of the slide
// relationship is found, while the strict form of notesSlide has no entry and gives null.
const std::string_view* known_type(std::string_view text) {
    // Built at the first call and kept for the rest of the process; threads that arrive while it
    // is being built wait for it, as the language demands of a local static. After that the map is
    // only read, so lookups need no lock.
    static const auto index = [] {
        std::unordered_map<std::string_view, const std::string_view*> index;
        // `type` must stay a reference: with a copy, the stored addresses would point at a loop
        // variable that is gone after its turn. The keys view string literals and the values point
        // into a constant array, both of which last as long as the program. A type listed twice
        // would do no harm, as emplace keeps the first entry.
        for (const auto& type : known_types)
            index.emplace(type, &type);
        return index;
    }();
    auto found = index.find(text);
    return found == index.end() ? nullptr : found->second;
}

} // namespace

// known_ is set before the body runs, so the body can decide by it. For the slideLayout
// relationship type it points into the table and own_ stays null; for image/png, which the table
// lacks, it is null and own_ gets a copy of the nine characters.
TypeString::TypeString(std::string_view text) : known_(known_type(text)) {
    // Empty text isn't in the table either, but it gets no block: the object ends up like a
    // default-constructed one.
    if (!known_ && !text.empty())
        own_ = std::make_unique<const std::string>(text);
}

// The owned text is duplicated into a new block, since two owners of one block would free it
// twice. A table entry needs only its address copied. The lookup isn't repeated, as the other
// object's fields already hold its outcome.
TypeString::TypeString(const TypeString& other)
    : known_(other.known_),
      own_(other.own_ ? std::make_unique<const std::string>(*other.own_) : nullptr) {}

// Copies first and then moves the copy in, so if the allocation throws, this object still has its
// old text. The temporary is an rvalue, so the inner assignment picks the defaulted move and
// doesn't come back here. That move replaces both fields: a known type assigned over an unknown
// one frees the old string, and the reverse clears known_.
TypeString& TypeString::operator=(const TypeString& other) {
    // Self-assignment would work without this test, as the copy is complete before anything is
    // replaced; the test saves an allocation.
    if (this != &other)
        *this = TypeString(other);
    return *this;
}

} // namespace hapchigi::opc
