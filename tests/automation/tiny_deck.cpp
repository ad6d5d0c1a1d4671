/*
 * Writes a small presentation package from literal XML strings with libzip, reads slide texts back
 * with pugixml, and makes temporary folders for tests. The writer gathers the parts in a map keyed
 * by package path, noting their content types on the way, and opens the archive only when all the
 * XML is ready. Relationship ids are numbered by position, so the ids written into the XML must
 * agree with the order of the lists. The reader goes the other way: the slide id list gives the
 * order, the relationships turn each id into a part name, and that part gives the text.
 */
#include "tiny_deck.h"

#include <zip.h>

#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <stdexcept>

namespace hapchigi::testing {
namespace {

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kNs =
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kPml = "application/vnd.openxmlformats-officedocument.presentationml.";
const std::string kTree = R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>)"
                          R"(</p:nvGrpSpPr><p:grpSpPr/>)";

// Ids are positions counted from 1, so the order of the pairs matters: a layout followed by a
// theme become rId1 and rId2. Reordering a list means changing the r:id values that refer to it.
std::string rels(const std::vector<std::pair<std::string, std::string>>& type_target) {
    std::string out =
        kDecl +
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (std::size_t i = 0; i < type_target.size(); ++i)
        out += R"(<Relationship Id="rId)" + std::to_string(i + 1) + R"(" Type=")" + kRel +
               type_target[i].first + R"(" Target=")" + type_target[i].second + R"("/>)";
    return out + "</Relationships>";
}

// The text goes into the XML as it stands, so markup characters in it must already be escaped. The
// shape takes id 2 because kTree gives id 1 to the group around it.
std::string text_box(const std::string& text) {
    return R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="TextBox 2"/><p:cNvSpPr txBox="1"/><p:nvPr/>)"
           R"(</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>)" +
           text + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

// The entry is opened only if zip_stat succeeds, and the size it reports is the size of the
// buffer. The archive still belongs to the caller.
std::string read_entry(zip_t* archive, const std::string& name) {
    zip_stat_t stat;
    zip_file_t* entry = nullptr;
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 ||
        (entry = zip_fopen(archive, name.c_str(), 0)) == nullptr)
        throw std::runtime_error("no entry " + name);
    std::string data(stat.size, '\0');
    zip_fread(entry, data.data(), stat.size);
    zip_fclose(entry);
    return data;
}

} // namespace

void write_deck(const std::filesystem::path& file, const std::vector<std::string>& slide_texts) {
    std::map<std::string, std::string> parts;
    std::string overrides;
    // An empty type adds no override, which leaves the part to the Default entry for its
    // extension. This is how the .rels parts get their type.
    const auto add = [&](const std::string& name, const std::string& type, std::string xml) {
        parts[name] = std::move(xml);
        if (!type.empty())
            overrides += R"(<Override PartName="/)" + name + R"(" ContentType=")" + type + R"("/>)";
    };
    add("ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
        kDecl + "<a:theme" + kNs + R"( name="Tiny"><a:themeElements/></a:theme>)");
    // The layout's rId1 is the first pair in the master's relationships below. Its numeric id is
    // one above the master's 2147483648 in presentation.xml, since masters and layouts must not
    // share an id.
    add("ppt/slideMasters/slideMaster1.xml", kPml + "slideMaster+xml",
        kDecl + "<p:sldMaster" + kNs + "><p:cSld><p:spTree>" + kTree +
            R"(</p:spTree></p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2")"
            R"( accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4")"
            R"( accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>)"
            R"(<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/>)"
            "</p:sldLayoutIdLst></p:sldMaster>");
    add("ppt/slideMasters/_rels/slideMaster1.xml.rels", "",
        rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"},
              {"theme", "../theme/theme1.xml"}}));
    add("ppt/slideLayouts/slideLayout1.xml", kPml + "slideLayout+xml",
        kDecl + "<p:sldLayout" + kNs + R"(><p:cSld name="Blank"><p:spTree>)" + kTree +
            "</p:spTree></p:cSld></p:sldLayout>");
    add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", "",
        rels({{"slideMaster", "../slideMasters/slideMaster1.xml"}}));

    // The master has to stay first, because sldMasterId refers to it as rId1. With the theme as
    // rId2, slides begin at rId3.
    std::vector<std::pair<std::string, std::string>> presentation_rels{
        {"slideMaster", "slideMasters/slideMaster1.xml"}, {"theme", "theme/theme1.xml"}};
    std::string slide_ids;
    for (std::size_t i = 0; i < slide_texts.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        add("ppt/slides/slide" + n + ".xml", kPml + "slide+xml",
            kDecl + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kTree + text_box(slide_texts[i]) +
                "</p:spTree></p:cSld></p:sld>");
        add("ppt/slides/_rels/slide" + n + ".xml.rels", "",
            rels({{"slideLayout", "../slideLayouts/slideLayout1.xml"}}));
        presentation_rels.emplace_back("slide", "slides/slide" + n + ".xml");
        // The slide has just been appended, so the size of the list is its relationship number:
        // the first slide gets id 256 and rId3, the second 257 and rId4. Slide ids below 256 are
        // not allowed by the format.
        slide_ids += R"(<p:sldId id=")" + std::to_string(256 + i) + R"(" r:id="rId)" +
                     std::to_string(presentation_rels.size()) + R"("/>)";
    }
    // With no slides the sldIdLst element is left out altogether.
    add("ppt/presentation.xml", kPml + "presentation.main+xml",
        kDecl + "<p:presentation" + kNs +
            R"(><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>)" +
            (slide_ids.empty() ? "" : "<p:sldIdLst>" + slide_ids + "</p:sldIdLst>") +
            R"(<p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/>)"
            "</p:presentation>");
    add("ppt/_rels/presentation.xml.rels", "", rels(presentation_rels));
    add("_rels/.rels", "", rels({{"officeDocument", "ppt/presentation.xml"}}));
    // This comes after the other parts because it takes in the overrides they have added.
    add("[Content_Types].xml", "",
        kDecl +
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)" +
            overrides + "</Types>");

    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot create " + file.string());
    for (const auto& [name, xml] : parts) {
        // The last argument 0 leaves the bytes with the map. libzip reads them only in zip_close,
        // so the map must live and stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, xml.data(), xml.size(), 0);
        // A successful zip_file_add takes over the source. After a failure it is still ours to
        // free.
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> read_slide_texts(const std::filesystem::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr)
        throw std::runtime_error("cannot open " + file.string());
    pugi::xml_document presentation, relationships;
    presentation.load_string(read_entry(archive, "ppt/presentation.xml").c_str());
    relationships.load_string(read_entry(archive, "ppt/_rels/presentation.xml.rels").c_str());
    std::vector<std::string> texts;
    // pugixml gives null nodes for missing children, so a deck without a slide list simply yields
    // no texts.
    for (auto id : presentation.child("p:presentation").child("p:sldIdLst").children("p:sldId")) {
        const auto rel = relationships.child("Relationships")
                             .find_child_by_attribute("Id", id.attribute("r:id").value());
        std::string target = rel.attribute("Target").value();
        // A target is either absolute in the package or relative to ppt/: "/ppt/slides/slide1.xml"
        // and "slides/slide1.xml" both become "ppt/slides/slide1.xml".
        target = target.starts_with("/") ? target.substr(1) : "ppt/" + target;
        pugi::xml_document slide;
        slide.load_string(read_entry(archive, target).c_str());
        std::string text;
        // Runs are joined in document order with nothing between them, even across paragraphs.
        for (auto t : slide.select_nodes("//a:t"))
            text += t.node().text().get();
        texts.push_back(text);
    }
    zip_discard(archive);
    return texts;
}

TempDir::TempDir() {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the path
    // is known only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "hapchigi-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace hapchigi::testing
