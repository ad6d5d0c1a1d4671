/*
 * Generates small PowerPoint packages from a DeckPlan. deck_entries builds the parts as strings in
 * a map keyed by part name, going from theme, master and layouts through the slides to the parts
 * that depend on them, and write_zip turns such a map into a file. While the slides are built,
 * shared lists gather what later parts need: content types, presentation relationships, slide ids
 * and comment authors. Those parts must therefore come after the loop, and the content-type list
 * last.
 */
#include "tests/support/deck_builder.h"

#include <zip.h>

#include <algorithm>
#include <stdexcept>

namespace hapchigi::testing {
namespace {

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const std::string namespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string rel_base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string pml_type = "application/vnd.openxmlformats-officedocument.presentationml.";

struct Rel {
    std::string id, type, target;
};

std::string rels(const std::vector<Rel>& items) {
    std::string out = declaration +
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">";
    for (const auto& item : items) {
        // Anything containing :// is taken as a full URI, so slide grows into rel_base + slide
        // while the Microsoft media type passes unchanged.
        auto type = item.type.find("://") == std::string::npos ? rel_base + item.type : item.type;
        out += "<Relationship Id=\"" + item.id + "\" Type=\"" + type + "\" Target=\"" +
               item.target + "\"/>";
    }
    return out + "</Relationships>";
}

// Id 1 belongs to the group itself, so shapes passed in start at 2. The result must keep beginning
// with a bare p:cSld tag, since the layouts cut that tag off by length.
std::string tree(const std::string& shapes) {
    return "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
           "</p:nvGrpSpPr><p:grpSpPr/>" +
           shapes + "</p:spTree></p:cSld>";
}

// The link is a ready hlinkClick element placed inside the run properties, or empty. Text goes in
// unescaped here and in the other builders, so a plan must hold text that is already valid XML
// content.
std::string text_shape(int id, const std::string& text, const std::string& link = "") {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Text " +
           std::to_string(id) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr/>"
           "<p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang=\"en-US\">" +
           link + "</a:rPr><a:t>" + text + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

// rid must name an image relationship of the slide that holds the shape. For a video that image is
// the poster, and media carries the videoFile element that points to the clip.
std::string picture_shape(int id, const std::string& rid, const std::string& media = "") {
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " +
           std::to_string(id) + "\"/><p:cNvPicPr/><p:nvPr>" + media +
           "</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"" + rid +
           "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic>";
}

// Only accent1 and the name vary between themes; the name also labels the colour, font and format
// schemes.
std::string theme_xml(const std::string& name, const std::string& accent) {
    // Each style list below repeats its one entry three times because the schema asks for at least
    // three.
    std::string fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    std::string line =
        "<a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
    std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
    auto colour = [](const char* tag, const std::string& rgb) {
        return std::string("<a:") + tag + "><a:srgbClr val=\"" + rgb + "\"/></a:" + tag + ">";
    };
    return declaration + "<a:theme" + namespaces + " name=\"" + name +
           "\"><a:themeElements><a:clrScheme name=\"" + name + "\">" +
           "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
           "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>" +
           colour("dk2", "44546A") + colour("lt2", "E7E6E6") + colour("accent1", accent) +
           colour("accent2", "ED7D31") + colour("accent3", "A5A5A5") + colour("accent4", "FFC000") +
           colour("accent5", "5B9BD5") + colour("accent6", "70AD47") + colour("hlink", "0563C1") +
           colour("folHlink", "954F72") + "</a:clrScheme><a:fontScheme name=\"" + name +
           "\"><a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs "
           "typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea "
           "typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"" +
           name + "\"><a:fillStyleLst>" + fill + fill + fill + "</a:fillStyleLst><a:lnStyleLst>" +
           line + line + line + "</a:lnStyleLst><a:effectStyleLst>" + effect + effect + effect +
           "</a:effectStyleLst><a:bgFillStyleLst>" + fill + fill + fill +
           "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Both the slide master and the notes master need such a map from colour roles to theme colours;
// layouts and slides defer to their master's instead.
const std::string colour_map =
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
    "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
    "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

} // namespace

// Only the eight signature bytes are PNG; the rest is filler that depends on the seed alone, so
// equal seeds and sizes give equal bytes. A size below 8 still returns the whole signature.
std::string picture_bytes(int seed, std::size_t size) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    unsigned state = 2166136261u ^ static_cast<unsigned>(seed);
    while (bytes.size() < size) {
        state = state * 16777619u + 12345u;
        bytes += static_cast<char>(state >> 24);
    }
    return bytes;
}

// Keys have no leading slash, as zip entry names don't. Relationship targets are relative to the
// folder of the part that owns them, hence ../theme/theme1.xml from the master but
// theme/theme1.xml from the presentation.
std::map<std::string, std::string> deck_entries(const DeckPlan& deck_plan) {
    std::map<std::string, std::string> parts;
    std::string overrides;
    // Needed for each part whose type isn't settled by its extension in the Default list at the
    // end: an xml part without an override counts as plain application/xml.
    auto override_type = [&](const std::string& part, const std::string& type) {
        overrides += "<Override PartName=\"/" + part + "\" ContentType=\"" + type + "\"/>";
    };
    parts["ppt/theme/theme1.xml"] = theme_xml(deck_plan.theme, deck_plan.accent);
    override_type("ppt/theme/theme1.xml",
                  "application/vnd.openxmlformats-officedocument.theme+xml");
    // Master and layout ids share one number range that starts at 2147483648, so the master takes
    // that value in presentation.xml and the layouts the two after it.
    parts["ppt/slideMasters/slideMaster1.xml"] =
        declaration + "<p:sldMaster" + namespaces + ">" + tree("") + colour_map +
        "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/><p:sldLayoutId "
        "id=\"2147483650\" r:id=\"rId2\"/></p:sldLayoutIdLst></p:sldMaster>";
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] =
        rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
              {"rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"},
              {"rId3", "theme", "../theme/theme1.xml"}});
    override_type("ppt/slideMasters/slideMaster1.xml", pml_type + "slideMaster+xml");
    for (int i = 1; i <= 2; ++i) {
        auto name = "ppt/slideLayouts/slideLayout" + std::to_string(i) + ".xml";
        // substr(8) drops the eight characters of the opening p:cSld tag, so that the one written
        // here can carry the layout's name.
        parts[name] = declaration + "<p:sldLayout" + namespaces + "><p:cSld name=\"" +
                      (i == 1 ? "Title Slide" : "Blank") + "\">" + tree("").substr(8) +
                      "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
        parts["ppt/slideLayouts/_rels/slideLayout" + std::to_string(i) + ".xml.rels"] =
            rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}});
        override_type(name, pml_type + "slideLayout+xml");
    }
    // Ids are fixed by role: rId1 to rId5 are master, theme, notes master, macros and comment
    // authors, and slides count from rId10, so optional parts may be absent without renumbering.
    std::vector<Rel> presentation_rels{{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                                       {"rId2", "theme", "theme/theme1.xml"}};
    std::string slide_ids;
    std::string section_ids;
    bool any_notes = false;
    // Shared by all slides: an author's position here is the authorId in the comments and the id
    // in commentAuthors.xml.
    std::vector<std::string> authors;
    for (std::size_t k = 0; k < deck_plan.slides.size(); ++k) {
        const auto& slide = deck_plan.slides[k];
        auto n = std::to_string(k + 1);
        auto name = "ppt/slides/slide" + n + ".xml";
        std::vector<Rel> slide_rels{{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
        std::string link;
        // jump_to counts slides from 1, with 0 for no link; 3 points to slide3.xml, whether or not
        // the plan has that many slides.
        if (slide.jump_to > 0) {
            slide_rels.push_back(
                {"rId9", "slide", "slide" + std::to_string(slide.jump_to) + ".xml"});
            link = "<a:hlinkClick r:id=\"rId9\" action=\"ppaction://hlinksldjump\"/>";
        }
        std::string shapes = text_shape(2, slide.text, link);
        if (!slide.picture.empty()) {
            // Media is numbered by slide, not by picture: a deck whose only picture is on slide 3
            // holds image3.png and no image1.png. Two slides with equal bytes get two parts.
            parts["ppt/media/image" + n + ".png"] = slide.picture;
            slide_rels.push_back({"rId2", "image", "../media/image" + n + ".png"});
            shapes += picture_shape(3, "rId2");
        }
        if (!slide.video.empty()) {
            parts["ppt/media/media" + n + ".mp4"] = slide.video;
            parts["ppt/media/poster" + n + ".png"] = picture_bytes(1000 + static_cast<int>(k));
            // The clip gets two relationships to the same part, the standard video one and
            // Microsoft's media one. The shape refers to the clip through rId3 and shows rId5, the
            // poster.
            slide_rels.push_back({"rId3", "video", "../media/media" + n + ".mp4"});
            slide_rels.push_back({"rId4",
                                  "http://schemas.microsoft.com/office/2007/relationships/media",
                                  "../media/media" + n + ".mp4"});
            slide_rels.push_back({"rId5", "image", "../media/poster" + n + ".png"});
            shapes += picture_shape(4, "rId5", "<a:videoFile r:link=\"rId3\"/>");
        }
        if (!slide.notes.empty()) {
            // Remembered so that the single notes master, which each notes slide refers to, is
            // added once after the loop.
            any_notes = true;
            auto notes = "ppt/notesSlides/notesSlide" + n + ".xml";
            parts[notes] = declaration + "<p:notes" + namespaces + ">" +
                           tree(text_shape(2, slide.notes)) + "</p:notes>";
            parts["ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels"] =
                rels({{"rId1", "notesMaster", "../notesMasters/notesMaster1.xml"},
                      {"rId2", "slide", "../slides/slide" + n + ".xml"}});
            override_type(notes, pml_type + "notesSlide+xml");
            slide_rels.push_back({"rId6", "notesSlide", "../notesSlides/notesSlide" + n + ".xml"});
        }
        if (!slide.comments.empty()) {
            std::string list;
            for (std::size_t i = 0; i < slide.comments.size(); ++i) {
                const auto& [author, text] = slide.comments[i];
                auto found = std::find(authors.begin(), authors.end(), author);
                // insert returns the new position, which replaces the iterator it may have
                // invalidated. With comments by A, B, A and then B on the next slide, the ids come
                // out as 0, 1, 0, 1.
                if (found == authors.end())
                    found = authors.insert(authors.end(), author);
                list += "<p:cm authorId=\"" + std::to_string(found - authors.begin()) +
                        "\" dt=\"2024-01-01T00:00:00\" idx=\"" + std::to_string(i + 1) +
                        "\"><p:pos x=\"0\" y=\"0\"/><p:text>" + text + "</p:text></p:cm>";
            }
            parts["ppt/comments/comment" + n + ".xml"] =
                declaration + "<p:cmLst" + namespaces + ">" + list + "</p:cmLst>";
            override_type("ppt/comments/comment" + n + ".xml", pml_type + "comments+xml");
            slide_rels.push_back({"rId7", "comments", "../comments/comment" + n + ".xml"});
        }
        parts[name] = declaration + "<p:sld" + namespaces + (slide.hidden ? " show=\"0\"" : "") +
                      ">" + tree(shapes) +
                      "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";
        parts["ppt/slides/_rels/slide" + n + ".xml.rels"] = rels(slide_rels);
        override_type(name, pml_type + "slide+xml");
        // The first slide gets rId10 and id 256, the lowest slide id the format allows; the second
        // gets rId11 and 257.
        auto rid = "rId" + std::to_string(10 + k);
        presentation_rels.push_back({rid, "slide", "slides/slide" + n + ".xml"});
        slide_ids += "<p:sldId id=\"" + std::to_string(256 + k) + "\" r:id=\"" + rid + "\"/>";
        // Sections refer to slides by these same ids, so both lists have to use one formula.
        section_ids += "<p14:sldId id=\"" + std::to_string(256 + k) + "\"/>";
    }
    std::string notes_list;
    if (any_notes) {
        parts["ppt/notesMasters/notesMaster1.xml"] = declaration + "<p:notesMaster" + namespaces +
                                                     ">" + tree("") + colour_map +
                                                     "</p:notesMaster>";
        parts["ppt/notesMasters/_rels/notesMaster1.xml.rels"] =
            rels({{"rId1", "theme", "../theme/theme2.xml"}});
        parts["ppt/theme/theme2.xml"] = theme_xml("Notes " + deck_plan.theme, deck_plan.accent);
        override_type("ppt/notesMasters/notesMaster1.xml", pml_type + "notesMaster+xml");
        override_type("ppt/theme/theme2.xml",
                      "application/vnd.openxmlformats-officedocument.theme+xml");
        presentation_rels.push_back({"rId3", "notesMaster", "notesMasters/notesMaster1.xml"});
        notes_list = "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId3\"/></p:notesMasterIdLst>";
    }
    if (!authors.empty()) {
        std::string list;
        for (std::size_t i = 0; i < authors.size(); ++i)
            list += "<p:cmAuthor id=\"" + std::to_string(i) + "\" name=\"" + authors[i] +
                    "\" initials=\"" + authors[i].substr(0, 1) + "\" lastIdx=\"9\" clrIdx=\"" +
                    std::to_string(i) + "\"/>";
        parts["ppt/commentAuthors.xml"] =
            declaration + "<p:cmAuthorLst" + namespaces + ">" + list + "</p:cmAuthorLst>";
        override_type("ppt/commentAuthors.xml", pml_type + "commentAuthors+xml");
        presentation_rels.push_back({"rId5", "commentAuthors", "commentAuthors.xml"});
    }
    // Macros change the type of the main part as well as adding a part; the type is registered
    // further down, once this is settled.
    std::string main_type = pml_type + "presentation.main+xml";
    if (deck_plan.macros) {
        parts["ppt/vbaProject.bin"] = "not really VBA";
        presentation_rels.push_back(
            {"rId4", "http://schemas.microsoft.com/office/2006/relationships/vbaProject",
             "vbaProject.bin"});
        main_type = "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
    }
    std::string extensions;
    // One section takes in all slides. The p14 prefix used in section_ids is declared on
    // sectionLst, so that string is usable only inside it.
    if (deck_plan.sections)
        extensions =
            "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst "
            "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">"
            "<p14:section name=\"Main\" id=\"{7B5C0A38-3E2C-4F7E-9C8E-0A3F6D2B1C11}\">"
            "<p14:sldIdLst>" +
            section_ids +
            "</p14:sldIdLst></p14:section></p14:sectionLst>"
            "</p:ext></p:extLst>";
    // The children follow the order the schema prescribes: masters, notes masters, slides, sizes,
    // default text style, extensions. The optional ones are left out altogether when they would be
    // empty.
    parts["ppt/presentation.xml"] =
        declaration + "<p:presentation" + namespaces +
        "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>" +
        notes_list + (slide_ids.empty() ? "" : "<p:sldIdLst>" + slide_ids + "</p:sldIdLst>") +
        "<p:sldSz cx=\"" + std::to_string(deck_plan.width) + "\" cy=\"" +
        std::to_string(deck_plan.height) + "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>" +
        (deck_plan.default_text_style.empty()
             ? std::string()
             : "<p:defaultTextStyle>" + deck_plan.default_text_style + "</p:defaultTextStyle>") +
        extensions + "</p:presentation>";
    override_type("ppt/presentation.xml", main_type);
    parts["ppt/_rels/presentation.xml.rels"] = rels(presentation_rels);
    parts["docProps/app.xml"] =
        declaration +
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
        "<Application>hapchigi tests</Application><Slides>" +
        std::to_string(deck_plan.slides.size()) +
        "</Slides><Notes>0</Notes><HiddenSlides>0</HiddenSlides></Properties>";
    override_type("docProps/app.xml",
                  "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    parts["_rels/.rels"] = rels({{"rId1", "officeDocument", "ppt/presentation.xml"},
                                 {"rId2", "extended-properties", "docProps/app.xml"}});
    // Must come last: overrides is complete only after all override_type calls. The defaults cover
    // the extensions that get no override, such as rels, png and mp4.
    parts["[Content_Types].xml"] =
        declaration +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Default Extension=\"mp4\" ContentType=\"video/mp4\"/>"
        "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>" +
        overrides + "</Types>";
    return parts;
}

void write_deck(const std::filesystem::path& file, const DeckPlan& deck_plan) {
    write_zip(file, deck_entries(deck_plan));
}

void write_zip(const std::filesystem::path& file,
               const std::map<std::string, std::string>& entries) {
    int code = 0;
    // ZIP_TRUNCATE drops the contents of a file that already exists, so no old entries survive.
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create " + file.string());
    // [Content_Types].xml first, as office suites write it; an OpenDocument's mimetype too.
    std::vector<const std::pair<const std::string, std::string>*> order;
    for (const auto& entry : entries) {
        // Each match goes to the very front, so with both names present mimetype, later in the
        // map's order, would end up first.
        if (entry.first == "[Content_Types].xml" || entry.first == "mimetype")
            order.insert(order.begin(), &entry);
        else
            order.push_back(&entry);
    }
    for (const auto* entry : order) {
        // The final 0 leaves ownership of the bytes with the map. libzip keeps only a pointer and
        // reads them in zip_close, so the entries must stay unchanged until then.
        auto* source = zip_source_buffer(archive, entry->second.data(), entry->second.size(), 0);
        auto index = zip_file_add(archive, entry->first.c_str(), source, ZIP_FL_ENC_UTF_8);
        // OpenDocument wants mimetype uncompressed so that its text can be read straight from the
        // file's start; pictures and clips are normally compressed already.
        bool stored = entry->first.ends_with(".mp4") || entry->first.ends_with(".png") ||
                      entry->first == "mimetype";
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                  stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry->first);
        }
    }
    // Packing and writing happen here. On failure the archive stays open, so it still has to be
    // discarded.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + file.string());
    }
}

} // namespace hapchigi::testing
