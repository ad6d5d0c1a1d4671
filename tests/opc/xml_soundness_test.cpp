/*
 * Checks which XML parts count as sound and that a copy refuses a damaged or unsound entry.
 * XmlSoundness takes a part in blocks of any size and gives its verdict at the end, and xml_fault
 * does the same for a whole text, optionally looking up references in a relationship list too. The
 * writer tests then build small zips, damage some of them on disk and copy their entries. Since
 * checks may run on other threads, an error can come from add_copy or only from commit, so both
 * calls are made inside the function that is watched for it.
 */
#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/relationships.h"
#include "engine/opc/source_package.h"
#include "engine/opc/xml_soundness.h"
#include "tests/support/deck_builder.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace hapchigi::opc {
namespace {

using testing::ScratchDir;

// Starts with the byte order mark and turns each byte into one 16-bit unit, low byte first. The
// byte C3 thus becomes the character U+00C3. This holds only for characters up to U+00FF; UTF-8
// text passed in would come out as several characters.
std::string utf16le(std::string_view text) {
    std::string out = "\xFF\xFE";
    for (char c : text)
        out += std::string{c, '\0'};
    return out;
}

// For 2 levels this gives <a><a></a></a>, so the number is the depth of the innermost element.
std::string nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

TEST(XmlSoundness, tells_sound_parts_from_those_office_suites_refuse) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string fault; // words of the fault; empty when sound
    };
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    // A DOCTYPE is refused as such, even where its entity is defined and the text would parse. The
    // declared encoding has to fit the bytes: UTF-16 is accepted when the text really is that, and
    // refused when the bytes are plain ASCII. The last two cases stand on either side of the limit
    // of 256 levels.
    const std::vector<Case> cases{
        {"plain", declaration + "<p:sld xmlns:p=\"urn:p\"><p:a/></p:sld>", ""},
        {"no declaration", "<sld/>", ""},
        {"UTF-16 declared so",
         utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><sld>\xC3</sld>"), ""},
        {"UTF-8 declared UTF-16", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><sld/>",
         "not well-formed"},
        {"cut short", declaration + "<p:sld xmlns:p=\"urn:p\"><p:a>", "not well-formed"},
        {"two roots", "<a/><b/>", "not well-formed"},
        {"unbound prefix", "<p:sld/>", "not well-formed"},
        {"undefined entity", "<sld>&nbsp;</sld>", "not well-formed"},
        {"empty", "", "not well-formed"},
        {"DOCTYPE", "<!DOCTYPE sld [<!ENTITY x \"y\">]><sld>&x;</sld>", "DOCTYPE"},
        {"external entity", "<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><s>&x;</s>",
         "DOCTYPE"},
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sld/>", "ISO-8859-1"},
        {"nested 256 deep", nested(256), ""},
        {"nested 257 deep", nested(257), "more than 256 deep"},
    };
    for (const auto& test : cases) {
        auto fault = xml_fault(test.bytes);
        if (test.fault.empty()) {
            EXPECT_EQ(fault, std::nullopt) << test.name;
        } else {
            ASSERT_TRUE(fault) << test.name;
            // Only some words of the fault are looked for, so the rest of the message can be
            // reworded without touching the cases.
            EXPECT_NE(fault->find(test.fault), std::string::npos) << test.name << ": " << *fault;
        }
        // Fed a byte at a time, as blocks of a copy may cut anywhere, it finds the same.
        XmlSoundness chunked;
        for (char c : test.bytes)
            chunked.feed({&c, 1});
        // Compares only whether there is a fault. The wording may depend on how the input was cut
        // and is not checked here.
        EXPECT_EQ(chunked.finish().has_value(), fault.has_value()) << test.name;
    }
}

// A token far longer than the blocks it comes in (an attribute of megabytes) is gathered
// across them: what comes before it, in it and after it is checked all the same.
TEST(XmlSoundness, checks_a_token_longer_than_many_blocks) {
    // At 2 MiB and blocks of 64 bytes, this value alone spans 32768 blocks.
    const std::string long_value(2 << 20, 'x');
    // The faults lie on different sides of the long value: an element left open after it, a '<'
    // inside it, and a wrong closing tag before it.
    const std::vector<std::pair<std::string, bool>> cases{
        {"<sld name=\"" + long_value + "\"><a/></sld>", true},
        {"<sld name=\"" + long_value + "\"><a></sld>", false},
        {"<sld name=\"" + long_value + "<\"/>", false},
        {"<sld><b></sld><x name=\"" + long_value + "\"/>", false},
    };
    for (const auto& [bytes, sound] : cases) {
        XmlSoundness chunked;
        for (std::size_t at = 0; at < bytes.size(); at += 64)
            chunked.feed(std::string_view(bytes).substr(at, 64));
        // The message shows the last 20 bytes, enough to tell the cases apart without printing
        // megabytes.
        EXPECT_EQ(chunked.finish().has_value(), !sound) << bytes.substr(bytes.size() - 20);
    }
}

TEST(XmlSoundness, finds_references_naming_no_relationship_of_the_part) {
    auto relationships = Relationships::parse(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"urn:t\" Target=\"a.png\"/></Relationships>");
    ASSERT_TRUE(relationships);
    // Only attributes in this namespace are read as references, and each id is looked up in this
    // list, which holds rId1 alone.
    const References references{"urn:rel", *relationships};
    const std::vector<std::pair<std::string, bool>> cases{
        {"<p:pic xmlns:p=\"urn:p\" xmlns:r=\"urn:rel\"><p:blip r:embed=\"rId1\"/></p:pic>", true},
        {"<p:pic xmlns:p=\"urn:p\" xmlns:r=\"urn:rel\"><p:blip r:embed=\"rId2\"/></p:pic>", false},
        {"<p:pic xmlns:p=\"urn:p\" xmlns:r=\"urn:rel\"><p:blip r:embed=\"\"/></p:pic>", true},
        // An id-like value in another namespace, or with no prefix, names nothing.
        {"<p:pic xmlns:p=\"urn:p\"><p:blip p:id=\"rId2\" id=\"rId2\"/></p:pic>", true},
        // The namespace decides, not the prefix.
        {"<p:pic xmlns:p=\"urn:p\"><p:blip xmlns:x=\"urn:rel\" x:link=\"rId9\"/></p:pic>", false},
    };
    for (const auto& [xml, sound] : cases) {
        auto fault = xml_fault(xml, &references);
        EXPECT_EQ(!fault, sound) << xml;
        if (fault) {
            EXPECT_NE(fault->find("names no relationship"), std::string::npos) << *fault;
        }
    }
}

// Searches the raw file, so it works only for an entry stored without compression, and the text
// must occur in it, as the result of the search is not checked. One bit in the middle of the match
// changes and the length does not, so the zip still opens and only the checksum of the entry is
// wrong.
void flip_byte_of(const std::filesystem::path& file, const std::string& inside) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    bytes[bytes.find(inside) + inside.size() / 2] ^= 0x01;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(PackageWriter, refuses_to_copy_a_damaged_entry_naming_its_package_and_part) {
    struct Case {
        std::string name;
        std::string data;
        bool xml;
        bool flip; // a byte of the stored data, so that the CRC no longer matches
        std::string fault;
    };
    // Pictures are stored as they are in the zip, which flip_byte_of needs. The XML cases are not
    // flipped: their bytes match their checksum, and the fault is in the text itself.
    const auto picture = testing::picture_bytes(2, 5000);
    const std::vector<Case> cases{
        {"ppt/media/image1.png", picture, false, true, "CRC"},
        // large enough to go from input to output apart from the rest
        {"ppt/media/image2.png", testing::picture_bytes(3, 3 << 19), false, true, "CRC"},
        {"ppt/slides/slide1.xml", std::string(3000, ' ') + "<sld><a>", true, false,
         "not well-formed"},
        {"ppt/slides/slide1.xml", "<!DOCTYPE s><sld/>", true, false, "DOCTYPE"},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        testing::write_zip(dir / "in.zip", {{test.name, test.data}});
        // The text searched for is bytes 100 to 299 of the entry, so the flip hits byte 200 of its
        // data, away from the zip's own headers.
        if (test.flip)
            flip_byte_of(dir / "in.zip", test.data.substr(100, 200));
        SourcePackage source(dir / "in.zip");
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        const auto& entry = source.entries().front();
        // The check may end on a worker: the package as a whole is refused.
        if (auto error = hapchigi::testing::thrown<Error>(
                [&] {
                    writer.add_copy(entry.name, source, entry, test.xml);
                    writer.commit();
                },
                test.name, " copied")) {
            // The error names the package that was read, not the one being written, and the part
            // within it, so the user knows which file is at fault.
            EXPECT_EQ(error->archive(), dir / "in.zip");
            EXPECT_NE(error->detail().find("/" + test.name + ": "), std::string::npos)
                << error->what();
            EXPECT_NE(error->detail().find(test.fault), std::string::npos) << error->what();
        }
        // The writer is still alive here, so the target must not appear before a commit succeeds,
        // not even as a partial file.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.zip")) << test.name;
    }
}

// Entries are checked on several threads; of two damaged ones, the first in the package is the
// one reported, however the threads ran.
TEST(PackageWriter, reports_the_first_damaged_entry_of_several) {
    ScratchDir dir;
    std::map<std::string, std::string> entries;
    // The first picture has about 1.5 MiB and the others 5000 bytes, so the check of image5 can
    // well end before that of image1. Reporting whichever fault is found first would then name the
    // wrong part.
    for (int i = 1; i <= 8; ++i)
        entries["ppt/media/image" + std::to_string(i) + ".png"] =
            testing::picture_bytes(i, i == 1 ? 3 << 19 : 5000);
    testing::write_zip(dir / "in.zip", entries);
    // Damages two entries and leaves sound ones between and after them.
    for (int i : {1, 5})
        flip_byte_of(dir / "in.zip",
                     entries["ppt/media/image" + std::to_string(i) + ".png"].substr(100, 200));
    SourcePackage source(dir / "in.zip");
    PackageWriter writer(files::SaveTarget{dir / "out.zip"});
    auto error = hapchigi::testing::thrown<Error>([&] {
        for (const auto& entry : source.entries())
            writer.add_copy(entry.name, source, entry);
        writer.commit();
    });
    ASSERT_TRUE(error);
    EXPECT_NE(error->detail().find("/ppt/media/image1.png: "), std::string::npos) << error->what();
}

// A copy with the bytes of one checked before needs no check of its own, unless something else
// the check depends on sets it apart: here it is to be XML, or its checksum differs.
TEST(PackageWriter, a_copy_like_an_earlier_one_is_still_checked_for_what_sets_it_apart) {
    ScratchDir dir;
    testing::write_zip(dir / "in.zip", {{"note.txt", "<not closed"}});
    SourcePackage source(dir / "in.zip");
    const auto& entry = source.entries().front();
    // The bytes in the package stay the same and only the expected checksum differs, so a result
    // remembered for the bytes alone would let this copy pass.
    auto other_checksum = entry;
    other_checksum.crc ^= 1;
    struct Case {
        const char* what;
        const Entry* again;
        bool as_xml;
    };
    for (const auto& test :
         {Case{"as XML", &entry, true}, Case{"with another checksum", &other_checksum, false}}) {
        // Each case gets a new writer, so the earlier copy it can be compared with is the one made
        // just below and not one from the case before.
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        auto error = hapchigi::testing::thrown<Error>([&] {
            // Copied as plain bytes this entry passes, although its text is not XML. The fault
            // must therefore come from the second copy.
            writer.add_copy(PartName("/first.txt"), source, entry, false);
            writer.add_copy(PartName("/again.txt"), source, *test.again, test.as_xml);
            writer.commit();
        });
        ASSERT_TRUE(error) << test.what;
        // The fault names the part as it is called in the source, not the name it was to have in
        // the new package.
        EXPECT_NE(error->detail().find("/note.txt"), std::string::npos) << error->what();
    }
}

TEST(PackageWriter, copies_a_sound_part_of_any_size_checking_it_on_the_way) {
    ScratchDir dir;
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list>";
    // Grows past 1.5 MiB, the size of the picture beside it, with a different number in each item,
    // so a block lost or repeated on the way would change the text.
    while (xml.size() < (3 << 19))
        xml += "<item n=\"" + std::to_string(xml.size()) + "\">x</item>";
    xml += "</list>";
    testing::write_zip(dir / "in.zip",
                       {{"big.xml", xml}, {"big.png", testing::picture_bytes(4, 3 << 19)}});
    SourcePackage source(dir / "in.zip");
    {
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        // Only the .xml entry is checked as XML. Asking that of the picture would refuse the save.
        for (const auto& entry : source.entries())
            writer.add_copy(entry.name, source, entry, entry.name.extension() == "xml");
        writer.commit();
    }
    SourcePackage output(dir / "out.zip");
    EXPECT_EQ(output.read(*output.find(PartName("/big.xml"))), xml);
}

} // namespace
} // namespace hapchigi::opc
