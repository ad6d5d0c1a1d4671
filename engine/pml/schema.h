/*
 * Holds compile-time strings and numbers and no code that runs: namespaces, relationship types
 * that say what a link between two parts means, content types that say what a part holds, child
 * orders and id ranges. A relationship type and a content type may share a name, such as slide,
 * and the nested namespaces rel and content_type tell them apart. The slide importer compares
 * relationship types with these strings to choose how a part is brought over, so a mistyped one
 * would still build but send parts down another path.
 */
#pragma once

#include "engine/opc/schema.h"

#include <array>
#include <string_view>

// The presentation's names and rules of the format: its namespaces, relationship types and
// content types, beside the package layer's own (opc/schema.h), reachable here too.
namespace hapchigi::pml::schema {

using namespace opc::schema;

// The vt: value types, such as vectors, which the extended properties part uses for its lists.
inline constexpr std::string_view doc_props_vtypes_ns =
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
inline constexpr std::string_view pml_ns =
    "http://schemas.openxmlformats.org/presentationml/2006/main";
// The additions of PowerPoint 2010. The section list belongs here and sits in an extension under
// extLst.
inline constexpr std::string_view p14_ns =
    "http://schemas.microsoft.com/office/powerpoint/2010/main";

namespace rel {
// Ends in a slash so that a type's last word can be appended. The Microsoft types below do not
// start with it.
inline constexpr std::string_view base =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view office_document =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// The Strict form of the format names the link to the main part by another URI, so comparing with
// office_document alone does not match such a package.
inline constexpr std::string_view strict_office_document =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
inline constexpr std::string_view slide =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide";
inline constexpr std::string_view slide_layout =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout";
inline constexpr std::string_view slide_master =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster";
inline constexpr std::string_view notes_slide =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide";
inline constexpr std::string_view notes_master =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesMaster";
inline constexpr std::string_view theme =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::string_view image =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr std::string_view audio =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio";
inline constexpr std::string_view video =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/video";
// PowerPoint's own link to an embedded clip, which a slide can carry beside an audio or video
// relationship to the same part.
inline constexpr std::string_view media =
    "http://schemas.microsoft.com/office/2007/relationships/media";
inline constexpr std::string_view comments =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments";
// The author list that classic comments refer to by id. The importer merges it into the output's
// list instead of copying it.
inline constexpr std::string_view comment_authors =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/commentAuthors";
inline constexpr std::string_view vba_project =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
inline constexpr std::string_view extended_properties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::string_view font =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
inline constexpr std::string_view table_styles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles";
// Threaded comments have an author list and relationship types of their own, separate from the
// classic pair above.
inline constexpr std::string_view modern_comment_authors =
    "http://schemas.microsoft.com/office/2018/10/relationships/authors";
inline constexpr std::string_view modern_comments =
    "http://schemas.microsoft.com/office/2018/10/relationships/comments";
inline constexpr std::string_view custom_xml =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
} // namespace rel

namespace content_type {
using namespace opc::schema::content_type;
// The main part's content type tells a presentation, a show and a template apart, and each has a
// macro-enabled twin, which makes six values.
inline constexpr std::string_view pptx_main =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
inline constexpr std::string_view pptm_main =
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
inline constexpr std::string_view ppsx_main =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
inline constexpr std::string_view ppsm_main =
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml";
inline constexpr std::string_view potx_main =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
inline constexpr std::string_view potm_main =
    "application/vnd.ms-powerpoint.template.macroEnabled.main+xml";
inline constexpr std::string_view notes_slide =
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";
inline constexpr std::string_view notes_master =
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml";
inline constexpr std::string_view theme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr std::string_view slide_layout =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
inline constexpr std::string_view slide_master =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
inline constexpr std::string_view slide =
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
inline constexpr std::string_view comment_authors =
    "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml";
inline constexpr std::string_view modern_comment_authors =
    "application/vnd.ms-powerpoint.authors+xml";
// The drawing kept beside a SmartArt diagram, already laid out as shapes.
inline constexpr std::string_view diagram_drawing =
    "application/vnd.ms-office.drawingml.diagramDrawing+xml";
inline constexpr std::string_view chart =
    "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";
// Newer chart kinds, such as waterfall and treemap, are parts of this type and not of `chart`.
inline constexpr std::string_view chart_ex = "application/vnd.ms-office.chartex+xml";
inline constexpr std::string_view chart_shapes =
    "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml";
} // namespace content_type

// The children of p:presentation and of p:sldMaster, in the order the schema requires.
inline constexpr std::array<std::string_view, 15> presentation_children{
    "sldMasterIdLst", "notesMasterIdLst", "handoutMasterIdLst", "sldIdLst",       "sldSz",
    "notesSz",        "smartTags",        "embeddedFontLst",    "custShowLst",    "photoAlbum",
    "custDataLst",    "kinsoku",          "defaultTextStyle",   "modifyVerifier", "extLst"};
// Both arrays state their size: a ninth name here would not compile, while a removed one would
// leave an empty entry at the end.
inline constexpr std::array<std::string_view, 8> master_children{
    "cSld", "clrMap", "sldLayoutIdLst", "transition", "timing", "hf", "txStyles", "extLst"};

// Id ranges of p:sldId and of p:sldMasterId / p:sldLayoutId (one space for both).
inline constexpr unsigned long long first_slide_id = 256;
// This is 2^31 - 1, one below first_master_id, so an id from the slide range cannot equal one from
// the master range.
inline constexpr unsigned long long last_slide_id = 2147483647;
// This is 2^31. Because masters and layouts share the range, a new layout id must differ from the
// master ids too.
inline constexpr unsigned long long first_master_id = 2147483648ULL;
// The largest unsigned 32-bit value. In unsigned long long, one more is 4294967296 and does not
// wrap to 0, so a check against this limit still works.
inline constexpr unsigned long long last_master_id = 4294967295ULL;

} // namespace hapchigi::pml::schema
