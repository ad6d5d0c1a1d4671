/*
 * Builds a table of test files, each row pairing a recipe for spoiling a deck, or for writing
 * something that is no deck, with the words its error must hold. The helpers return closures, so
 * no file exists until a row's make is called with a path. A deck row then builds its parts as a
 * map from name to bytes, changes them, puts them in archive order and hands them to raw_zip.
 * Changes to content work on the map; repeated names, false sizes or checksums and shared data
 * need the ordered entry list. Edits look for literal text, so they depend on the exact part
 * names, ids and attributes that the deck builder writes.
 */
#include "tests/robustness/hostile_packages.h"

#include "tests/robustness/raw_zip.h"
#include "tests/support/deck_builder.h"

#include <algorithm>
#include <fstream>
#include <map>

namespace hapchigi::testing {
namespace {

using namespace std::string_literals;
using Entries = std::map<std::string, std::string>;

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the caller opens it. Binary mode keeps line ends as they are, and the string's
    // length, not a zero byte, decides how much is written.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Starting point of deck_with and raw_deck_with. It is built anew on each call, so what one case
// changes does not reach the next.
Entries picture_deck() {
    return deck_entries({.slides = {{.text = "hostile", .picture = picture_bytes(7)}}});
}

// [Content_Types].xml first, as office suites write it; then the others in name order.
std::vector<RawEntry> raw_entries(const Entries& entries) {
    std::vector<RawEntry> out;
    for (const auto& [name, data] : entries) {
        RawEntry entry{name, data};
        // The map sorts by byte value: "[" comes before "_" and lower-case letters but after "."
        // and "/". Without this branch an added "../evil.xml" or "/etc/evil.xml" would come ahead
        // of the content types.
        if (name == "[Content_Types].xml")
            out.insert(out.begin(), entry);
        else
            out.push_back(entry);
    }
    return out;
}

// The change is captured by value because the closure outlives this call, kept in the table until
// a test runs it. It sees a map, where a name can occur only once; an archive with a repeated name
// needs raw_deck_with.
auto deck_with(std::function<void(Entries&)> change) {
    return [change](const std::filesystem::path& file) {
        auto entries = picture_deck();
        change(entries);
        write_bytes(file, raw_zip(raw_entries(entries)));
    };
}

// As deck_with, but the slide has speaker notes in place of the picture, for cases that spoil the
// notes parts. A change that edits ppt/media/image1.png belongs in deck_with.
auto notes_deck_with(std::function<void(Entries&)> change) {
    return [change](const std::filesystem::path& file) {
        auto entries = deck_entries({.slides = {{.text = "hostile", .notes = "notes"}}});
        change(entries);
        write_bytes(file, raw_zip(raw_entries(entries)));
    };
}

// The part as UTF-16LE with a byte order mark, declared so.
std::string utf16(std::string xml) {
    // The search text is 16 characters long, the count replaced below; the new text is one longer,
    // which replace allows. XML without this declaration keeps its text and is only re-encoded.
    auto declared = xml.find("encoding=\"UTF-8\"");
    if (declared != std::string::npos)
        xml.replace(declared, 16, "encoding=\"UTF-16\"");
    std::string out = "\xFF\xFE";
    // Adding a zero after each byte is right for ASCII only: "A" becomes 41 00. A character that
    // takes several bytes in UTF-8 would turn into several wrong ones, so the part passed in must
    // be plain ASCII.
    for (char c : xml)
        out += std::string{c, '\0'};
    return out;
}

// The change runs after ordering, on the list that raw_zip writes. Here an entry can claim a false
// size or checksum, be stored undeflated, appear twice or share another's data.
auto raw_deck_with(std::function<void(std::vector<RawEntry>&)> change) {
    return [change](const std::filesystem::path& file) {
        auto entries = raw_entries(picture_deck());
        change(entries);
        write_bytes(file, raw_zip(entries));
    };
}

// The reference points into the vector, so adding entries may invalidate it. An unknown name
// throws, which keeps a case from quietly testing an unspoiled deck.
RawEntry& entry_named(std::vector<RawEntry>& entries, const std::string& name) {
    for (auto& entry : entries) {
        if (entry.name == name)
            return entry;
    }
    throw std::logic_error("no entry " + name);
}

// keep is given the full size and returns how many leading bytes stay. Half loses the directory at
// the end of the zip; size - 5 loses only part of the closing record, at least 22 bytes long,
// through which a reader finds that directory.
auto cut_deck(std::function<std::size_t(std::size_t)> keep) {
    return [keep](const std::filesystem::path& file) {
        write_deck(file, {.slides = {{.text = "cut"}}});
        std::filesystem::resize_file(file, keep(std::filesystem::file_size(file)));
    };
}

// An OLE compound file: its signature, a header sector, then directory names in UTF-16LE.
std::string compound_file(const std::vector<std::string>& streams) {
    // The 8 signature bytes and 504 zeros make a 512-byte header, so the directory names start at
    // the second sector.
    auto out = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"s + std::string(504, '\0');
    for (const auto& stream : streams) {
        std::string name;
        for (char c : stream)
            name += std::string{c, '\0'};
        // A directory entry takes 128 bytes: "Root Entry" is 20 bytes in UTF-16 and gets 108
        // zeros. Names must stay within 64 characters, or the unsigned subtraction would wrap.
        out += name + std::string(128 - name.size(), '\0');
    }
    return out;
}

// Each entity doubles the one before: unexpanded it is a few hundred bytes, expanded gigabytes.
std::string entity_bomb(const std::string& root, const std::string& root_namespace) {
    std::string doctype = "<!DOCTYPE " + root + " [<!ENTITY e0 \"lol\">";
    // e1 is "&e0;&e0;", thus "lollol", and so on up to e30, which comes to 3 x 2^30 characters,
    // about 3.2 GB.
    for (int i = 1; i <= 30; ++i) {
        auto previous = "&e" + std::to_string(i - 1) + ";";
        doctype += "<!ENTITY e" + std::to_string(i) + " \"" + previous + previous + "\">";
    }
    // The namespace is bound as the default one, so the unprefixed root is the same element to a
    // namespace-aware reader as a prefixed one would be. The single &e30; in the body is what
    // would set off the expansion.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doctype + "]><" + root + " xmlns=\"" +
           root_namespace + "\">&e30;</" + root + ">";
}

const std::string presentation_ns = "http://schemas.openxmlformats.org/presentationml/2006/main";

// `levels` elements, each inside the one before.
std::string nested(const std::string& name, int levels) {
    // All start tags come first, then as many end tags: two levels of "b" give <b uri="x"><b
    // uri="x"></b></b>. The loops are flat, so building the text needs no deep stack itself.
    std::string out;
    out.reserve(static_cast<std::size_t>(levels) * (2 * name.size() + 12));
    for (int i = 0; i < levels; ++i)
        out += "<" + name + " uri=\"x\">";
    for (int i = 0; i < levels; ++i)
        out += "</" + name + ">";
    return out;
}

// Works on the first match of the anchor. If there is none, find returns npos and insert throws
// std::out_of_range, so a case whose anchor has gone fails instead of testing an unchanged part.
void insert_before(std::string& xml, const std::string& anchor, const std::string& text) {
    xml.insert(xml.find(anchor), text);
}

// `count` copies of `markup` put in `part` before `anchor`, the part stored as an archive may
// store it: deflated, so repetitive a part would meet the cap on compression ratios first.
auto stored_part_with(std::string part, std::string anchor, std::string markup, int count) {
    return raw_deck_with([=](auto& entries) {
        auto& entry = entry_named(entries, part);
        // Gathered first and inserted once; inserting millions of copies one by one would move the
        // rest of the part each time. With 4'000'001 copies, "<a/>" adds about 16 MB and "<a:r/>"
        // about 24 MB.
        std::string repeated;
        repeated.reserve(markup.size() * static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            repeated += markup;
        insert_before(entry.data, anchor, repeated);
        entry.deflate = false;
    });
}

void retarget(std::string& rels, const std::string& id, const std::string& target) {
    // Finds the id, then the first Target after it, and steps over the 8 characters of Target=" to
    // the value. The quotes around the id keep rId1 from matching rId10. The id must be present,
    // with Target written after Id in the same element.
    auto start = rels.find("Target=\"", rels.find("Id=\"" + id + "\"")) + 8;
    rels.replace(start, rels.find('"', start) - start, target);
}

const std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A row that gives no outcome takes the default, refused. The closures read presentation_ns and
// rel_type only when a file is made, not while the table is built.
std::vector<HostileInput> make_table() {
    return {
        {"missing-file", "file not found", [](auto&) {}},
        {"zero-bytes", "is empty", [](auto& file) { write_bytes(file, ""); }},
        {"plain-text", "not a presentation package",
         [](auto& file) { write_bytes(file, "Meeting notes, not slides.\n"); }},
        {"truncated-half", "not a presentation package",
         cut_deck([](auto size) { return size / 2; })},
        {"truncated-tail", "not a presentation package",
         cut_deck([](auto size) { return size - 5; })},
        {"corrupt-data", "damaged presentation package", raw_deck_with([](auto& entries) {
             // Stored, so that the flipped bit lands in the XML itself and not in a deflate stream
             // that might fail to unpack. The checksum is taken before the flip and the length
             // does not change, so the mismatch shows in the CRC.
             auto& part = entry_named(entries, "ppt/presentation.xml");
             part.deflate = false;
             part.claimed_crc = crc_of(part.data);
             part.data[part.data.size() / 2] ^= 0x20;
         })},
        {"size-lie", "damaged presentation package", raw_deck_with([](auto& entries) {
             // Claims fewer bytes than the part unpacks to; size-claim-bomb below lies the other
             // way.
             entry_named(entries, "ppt/presentation.xml").claimed_size = 40;
         })},
        // Found by the fuzzer: a picture is copied as its compressed bytes and never read
        // through libzip, so its broken local header only showed when the merge was saved.
        {"broken-local-header", "damaged presentation package",
         [](auto& file) {
             auto bytes = raw_zip(raw_entries(picture_deck()));
             // The first match is the name in the local header, as the central directory comes
             // after the data. That header has 30 fixed bytes before the name, so - 30 + 2 is the
             // third byte of its "PK\x03\x04" signature. The directory's own record stays intact.
             bytes[bytes.find("ppt/media/") - 30 + 2] = '/';
             write_bytes(file, bytes);
         }},
        {"zip-of-photos", "not a presentation package",
         [](auto& file) {
             write_zip(file, {{"holiday.png", picture_bytes(1)}});
         }},
        {"no-presentation-part", "missing part",
         deck_with([](auto& entries) { entries.erase("ppt/presentation.xml"); })},
        {"word-document", "holds no presentation", deck_with([](auto& entries) {
             // Only the package relationships are turned towards a Word part; the deck's ppt parts
             // stay in the archive. The file must therefore be judged by what its relationships
             // name, not by the folders it contains.
             entries["_rels/.rels"] =
                 "<Relationships "
                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" "
                 "Type=\"http://schemas.openxmlformats.org/officeDocument/"
                 "2006/relationships/officeDocument\" "
                 "Target=\"word/document.xml\"/></Relationships>";
             entries["word/document.xml"] = "<w:document xmlns:w=\"urn:w\"/>";
         })},
        {"no-package-relationships", "not a presentation package",
         deck_with([](auto& entries) { entries.erase("_rels/.rels"); })},
        {"missing-layout", "missing part",
         deck_with([](auto& entries) { entries.erase("ppt/slideLayouts/slideLayout1.xml"); })},
        {"missing-slide", "missing",
         deck_with([](auto& entries) { entries.erase("ppt/slides/slide1.xml"); })},
        {"missing-picture", "",
         deck_with([](auto& entries) { entries.erase("ppt/media/image1.png"); }), Outcome::mended},
        {"null-target", "", deck_with([](auto& entries) {
             auto& rels = entries["ppt/slides/_rels/slide1.xml.rels"];
             // 19 is the length of "../media/image1.png". The picture stays in the archive, but
             // this relationship now names a part that does not exist.
             rels.replace(rels.find("../media/image1.png"), 19, "NULL");
         }),
         Outcome::mended},
        {"missing-custom-xml", "", deck_with([](auto& entries) {
             auto& rels = entries["_rels/.rels"];
             rels.insert(
                 rels.find("</Relationships>"),
                 "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/"
                 "officeDocument/2006/relationships/customXml\" Target=\"customXml/item1.xml\"/>");
         }),
         Outcome::mended},
        {"notes-without-master", "", notes_deck_with([](auto& entries) {
             auto& rels = entries["ppt/notesSlides/_rels/notesSlide1.xml.rels"];
             auto start = rels.find("<Relationship Id=\"rId1\"");
             // Erases through the closing "/>", whose two characters are the + 2, so the remaining
             // relationships still form well-formed XML.
             rels.erase(start, rels.find("/>", start) + 2 - start);
         }),
         Outcome::mended},
        {"notes-master-without-theme", "",
         notes_deck_with([](auto& entries) { entries.erase("ppt/theme/theme2.xml"); }),
         Outcome::mended},
        {"utf16-master", "", deck_with([](auto& entries) {
             auto& master = entries["ppt/slideMasters/slideMaster1.xml"];
             master = utf16(master);
         }),
         Outcome::mended},
        // Found by the fuzzer: a master listing its layouts under ids its relationships lack.
        {"master-lists-unknown-layouts", "", deck_with([](auto& entries) {
             auto& rels = entries["ppt/slideMasters/_rels/slideMaster1.xml.rels"];
             // Six characters, quotes included, so that "rId10" could not match. Only the
             // relationships are renamed; the master's XML goes on listing the old ids.
             rels.replace(rels.find("\"rId1\""), 6, "\"rId7\"");
             rels.replace(rels.find("\"rId2\""), 6, "\"rId8\"");
         }),
         Outcome::mended},
        // Found by the fuzzer: a part whose extension has no content type, and a layout that
        // thereby lost its relationships part.
        {"part-without-content-type", "", deck_with([](auto& entries) {
             // Taking the node out of the map allows its key to be changed without copying the
             // data; a key inside the map is const.
             auto rels = entries.extract("ppt/slideLayouts/_rels/slideLayout1.xml.rels");
             rels.key() = "ppt/slideLayouts/_rels/slideLayout1..exmrlls";
             entries.insert(std::move(rels));
         }),
         Outcome::mended},
        // Read as code page 437, as a name without the UTF-8 flag is: "p" and two U+00A0,
        // which its content type override names as "/p%C2%A0%C2%A0".
        {"non-ascii-name-without-content-type", "",
         deck_with([](auto& entries) { entries["p\xFF\xFF"] = "opaque"; }), Outcome::mended},
        {"picture-names-no-relationship", "/ppt/slides/slide1.xml: its reference embed=\"rId77\"",
         deck_with([](auto& entries) {
             auto& slide = entries["ppt/slides/slide1.xml"];
             // 9 is the length of r:embed=", so start is the first character of the id and the
             // next quote ends it.
             auto start = slide.find("r:embed=\"") + 9;
             slide.replace(start, slide.find('"', start) - start, "rId77");
         }),
         Outcome::refused_on_save},
        {"truncated-slide", "/ppt/slides/slide1.xml: it is not well-formed",
         deck_with([](auto& entries) {
             auto& slide = entries["ppt/slides/slide1.xml"];
             // The zip around it stays consistent, with size and checksum matching the shortened
             // part; only the XML stops midway.
             slide.resize(slide.size() / 2);
         }),
         Outcome::refused_on_save},
        {"doctype-slide", "/ppt/slides/slide1.xml: it has a DOCTYPE", deck_with([](auto& entries) {
             auto& slide = entries["ppt/slides/slide1.xml"];
             // Placed before the root element, where XML permits a DOCTYPE, so the refusal is for
             // the DOCTYPE and not for bad syntax. The entity is never used: declaring it is
             // enough.
             slide.insert(slide.find("<p:sld"),
                          "<!DOCTYPE p:sld [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
         }),
         Outcome::refused_on_save},
        {"utf16-declared-utf8-bytes", "/ppt/slides/slide1.xml: it is not well-formed",
         deck_with([](auto& entries) {
             auto& slide = entries["ppt/slides/slide1.xml"];
             // The reverse of utf16-master: there bytes and declaration agree, here the
             // declaration alone changes.
             slide.replace(slide.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
         }),
         Outcome::refused_on_save},
        // pugixml reads it; the check of what is saved does not. As a later input, its master is
        // one the merge changes (its layout ids are the first file's), and still refused.
        {"master-with-unbound-prefix", "/ppt/slideMasters/slideMaster1.xml: it is not well-formed",
         deck_with([](auto& entries) {
             auto& master = entries["ppt/slideMasters/slideMaster1.xml"];
             // Nothing binds the prefix q. The tags still balance, so only a namespace-aware check
             // objects.
             master.insert(master.find("<p:cSld"), "<q:unbound/>");
         }),
         Outcome::refused_on_save},
        {"bad-crc-picture", "/ppt/media/image1.png: its CRC does not match",
         raw_deck_with([](auto& entries) {
             auto& picture = entry_named(entries, "ppt/media/image1.png");
             // Flipping one bit of the right checksum gives a wrong one whatever the picture
             // holds. The picture's data is untouched.
             picture.claimed_crc = crc_of(picture.data) ^ 1;
         }),
         Outcome::refused_on_save},
        {"duplicate-entry", "appears twice", raw_deck_with([](auto& entries) {
             // The argument refers into the vector being grown; push_back must handle that even
             // when it reallocates.
             entries.push_back(entry_named(entries, "ppt/slides/slide1.xml"));
         })},
        {"duplicate-entry-case", "appears twice", raw_deck_with([](auto& entries) {
             auto copy = entry_named(entries, "ppt/slides/slide1.xml");
             // Part names in a package are compared without regard to ASCII case, so this names
             // the same part although the zip names differ.
             copy.name = "PPT/Slides/Slide1.xml";
             entries.push_back(copy);
         })},
        {"leading-parent-entry", "unsafe entry name",
         deck_with([](auto& entries) { entries["../evil.xml"] = "<evil/>"; })},
        {"parent-folder-entry", "unsafe entry name",
         deck_with([](auto& entries) { entries["ppt/../../evil.xml"] = "<evil/>"; })},
        {"absolute-entry", "unsafe entry name",
         deck_with([](auto& entries) { entries["/etc/evil.xml"] = "<evil/>"; })},
        {"backslash-entry", "unsafe entry name",
         deck_with([](auto& entries) { entries["ppt\\slides\\evil.xml"] = "<evil/>"; })},
        {"malformed-presentation",
         "damaged presentation package (/ppt/presentation.xml is not well-formed XML (byte 24: ",
         deck_with(
             [](auto& entries) { entries["ppt/presentation.xml"] = "<p:presentation xmlns:p"; })},
        {"malformed-relationships", "not well-formed", deck_with([](auto& entries) {
             // The stray end tag follows the finished root, so the fault shows only to a parser
             // that reads on to the end.
             entries["ppt/_rels/presentation.xml.rels"] += "</extra>";
         })},
        {"malformed-content-types", "[Content_Types].xml",
         deck_with([](auto& entries) { entries["[Content_Types].xml"] = "<Types"; })},
        // Small and harmless, but a DOCTYPE all the same: refused whatever it declares.
        {"doctype-presentation",
         "damaged presentation package (/ppt/presentation.xml is not well-formed XML (byte 10: a "
         "DOCTYPE is not allowed))",
         deck_with([](auto& entries) {
             // Fully expanded, &b; is three times "aaaa", just 12 characters. The byte 10 in the
             // expected message is the one after the nine of "<!DOCTYPE", so no XML declaration
             // may be put in front.
             entries["ppt/presentation.xml"] =
                 "<!DOCTYPE p [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
                 "<p:presentation xmlns:p=\"" +
                 presentation_ns + "\">&b;</p:presentation>";
         })},
        {"entity-bomb-presentation", "damaged presentation package", deck_with([](auto& entries) {
             entries["ppt/presentation.xml"] = entity_bomb("presentation", presentation_ns);
         })},
        {"entity-bomb-content-types", "damaged presentation package", deck_with([](auto& entries) {
             entries["[Content_Types].xml"] = entity_bomb(
                 "Types", "http://schemas.openxmlformats.org/package/2006/content-types");
         })},
        {"external-entity", "damaged presentation package", deck_with([](auto& entries) {
             // Unlike doctype-slide, the body refers to the entity, so a parser that resolved it
             // would read a local file.
             entries["ppt/_rels/presentation.xml.rels"] =
                 "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Relationships xmlns=\""
                 "http://schemas.openxmlformats.org/package/2006/relationships\">&x;</"
                 "Relationships>";
         })},
        {"ratio-bomb", "zip bomb", deck_with([](auto& entries) {
             // Eight MiB of zeros deflate to about 8 KB, close to the format's ceiling of some
             // 1032 to 1.
             entries["ppt/media/zeros.bin"] = std::string(8 << 20, '\0');
         })},
        {"size-claim-bomb", "zip bomb", raw_deck_with([](auto& entries) {
             // Claims nearly 4 GiB while the data stays small, so the refusal must come from the
             // claim.
             entry_named(entries, "ppt/slides/slide1.xml").claimed_size = 0xFFFF0000u;
         })},
        {"encrypted", "password-protected",
         [](auto& file) {
             write_bytes(file, compound_file({"Root Entry", "EncryptionInfo", "EncryptedPackage"}));
         }},
        {"encrypted-legacy-ppt", "password-protected",
         [](auto& file) {
             // Differs from legacy-ppt below only by "EncryptedSummary", so that name must
             // outweigh "PowerPoint Document" when the message is chosen.
             write_bytes(file, compound_file({"Root Entry", "EncryptedSummary",
                                              "PowerPoint Document", "Current User"}));
         }},
        {"legacy-ppt", "legacy PowerPoint file",
         [](auto& file) {
             write_bytes(file,
                         compound_file({"Root Entry", "PowerPoint Document", "Current User"}));
         }},
        {"folder", "is a folder", [](auto& file) { std::filesystem::create_directory(file); }},
        // Walks over a part's tree that recursed once for each level ran out of stack.
        {"deep-slide", "/ppt/slides/slide1.xml: it nests elements more than 256 deep",
         deck_with([](auto& entries) {
             // 100'000 levels at 23 bytes each add 2.3 MB of well-formed XML, far past the depth
             // of 256 named in the message.
             insert_before(entries["ppt/slides/slide1.xml"], "</a:p>",
                           "<a:extLst>" + nested("a:ext", 100'000) + "</a:extLst>");
         }),
         Outcome::refused_on_save},
        {"many-elements-presentation",
         "/ppt/presentation.xml is beyond what the merge reads (more than 4000000 elements and "
         "attributes)",
         stored_part_with("ppt/presentation.xml", "</p:presentation>", "<a/>", 4'000'001)},
        {"many-runs-slide",
         "/ppt/slides/slide1.xml: it holds more than 4000000 elements and attributes",
         stored_part_with("ppt/slides/slide1.xml", "</a:p>", "<a:r/>", 4'000'001),
         Outcome::refused_on_save},
        // Entries sharing one local header: a small file unpacking many times over.
        {"overlapping-entries",
         "entries \"ppt/media/image1.png\" and \"ppt/media/image2.png\" overlap",
         raw_deck_with([](auto& entries) {
             // An index, not a pointer or reference, so it still holds after push_back moves the
             // entries. The new entry brings no data of its own.
             auto shared = static_cast<std::size_t>(
                 std::find_if(entries.begin(), entries.end(),
                              [](auto& entry) { return entry.name == "ppt/media/image1.png"; }) -
                 entries.begin());
             entries.push_back({.name = "ppt/media/image2.png", .shares_data_of = shared});
         })},
        {"picture-without-content-type", "", deck_with([](auto& entries) {
             auto& types = entries["[Content_Types].xml"];
             const std::string png = "<Default Extension=\"png\" ContentType=\"image/png\"/>";
             // The text must match the builder's declaration character for character; otherwise
             // find gives npos and erase throws.
             types.erase(types.find(png), png.size());
         }),
         Outcome::mended},
        {"slide-listed-thrice", "", deck_with([](auto& entries) {
             // Both added entries point at the relationship the deck's own entry uses, but under
             // slide ids of their own, so the same part is listed three times.
             insert_before(
                 entries["ppt/presentation.xml"], "</p:sldIdLst>",
                 "<p:sldId id=\"257\" r:id=\"rId10\"/><p:sldId id=\"258\" r:id=\"rId10\"/>");
         }),
         Outcome::mended},
        // Relationships naming a part of another kind than their type says.
        {"layout-as-master",
         "names /ppt/slideLayouts/slideLayout2.xml as a slide master, which it is not",
         deck_with([](auto& entries) {
             // The new target is a part that exists, so the refusal comes from its kind and not
             // from a missing part.
             retarget(entries["ppt/slideLayouts/_rels/slideLayout1.xml.rels"], "rId1",
                      "../slideLayouts/slideLayout2.xml");
         })},
        {"slide-its-own-layout", "names /ppt/slides/slide1.xml as a slide layout, which it is not",
         deck_with([](auto& entries) {
             // Targets are relative to the folder of the part that owns them, so "slide1.xml" is
             // the slide itself.
             retarget(entries["ppt/slides/_rels/slide1.xml.rels"], "rId1", "slide1.xml");
         })},
        {"layout-as-theme", "names /ppt/slideLayouts/slideLayout1.xml as a theme, which it is not",
         deck_with([](auto& entries) {
             retarget(entries["ppt/slideMasters/_rels/slideMaster1.xml.rels"], "rId3",
                      "../slideLayouts/slideLayout1.xml");
         })},
        // Office suites skip custom data they cannot read.
        {"custom-data-not-xml", "", deck_with([](auto& entries) {
             insert_before(entries["ppt/slides/_rels/slide1.xml.rels"], "</Relationships>",
                           "<Relationship Id=\"rId9\" Type=\"" + rel_type +
                               "customXml\" Target=\"../../customXml/item1.xml\"/>");
             // The target climbs two folders from ppt/slides to this entry. Unlike
             // missing-custom-xml, the part is there but is not XML.
             entries["customXml/item1.xml"] = "Notes kept by another program.";
         }),
         Outcome::mended},
        // Escapes that would set the terminal's title and ring its bell if printed raw.
        {"control-bytes-in-slide-list",
         "the presentation lists a part under \"rId\\x1B]0;owned\\x07\" that is missing",
         deck_with([](auto& entries) {
             auto& presentation = entries["ppt/presentation.xml"];
             // 12 is the length of r:id="rId10" with its quotes. The id now matches no
             // relationship, and the expected message spells the two control bytes out as visible
             // escapes.
             presentation.replace(presentation.find("r:id=\"rId10\""), 12,
                                  "r:id=\"rId\x1B]0;owned\x07\"");
         })},
    };
}

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileInput, outside the unnamed one.
void PrintTo(const HostileInput& input, std::ostream* out) {
    *out << input.name;
}

const std::vector<HostileInput>& hostile_inputs() {
    // Built once, on the first call, and kept until the program ends, so references to its rows
    // stay valid. The files are not made here.
    static const auto table = make_table();
    return table;
}

// Returns copies in table order, and an empty vector when no row has the outcome.
std::vector<HostileInput> hostile_inputs(Outcome outcome) {
    std::vector<HostileInput> chosen;
    for (const auto& input : hostile_inputs())
        if (input.outcome == outcome)
            chosen.push_back(input);
    return chosen;
}

} // namespace hapchigi::testing
