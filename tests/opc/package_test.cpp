/*
 * Saves packages to a scratch folder and opens them again to see what really reached the disk. A
 * PackageWriter collects entries, copied from a SourcePackage or given as bytes, and the target
 * changes only on commit; a writer that goes out of scope without it leaves the old file in place.
 * The file tests cover the steps around a save: when it has to wait for the disk, how a stamp
 * marks a writer's own earlier save, and which temporaries may be cleared away. The SourcePackage
 * tests cover reading, comparing bytes and refusing a package on opening.
 */
#include "engine/opc/error.h"
#include "engine/opc/package_writer.h"
#include "engine/opc/source_package.h"
#include "tests/support/deck_builder.h"
#include "tests/support/thrown.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace hapchigi::opc {
namespace {

using files::FileStamp;
using files::must_reach_disk;
using files::remove_stale_temporaries;
using files::replaces_existing_file;
using files::stamp_of;
using testing::ScratchDir;

TEST(PackageWriter, copies_entries_as_their_compressed_bytes_and_writes_fresh_ones) {
    ScratchDir dir;
    // The picture is stored as it is and the text is deflated, so both methods pass through the
    // copy.
    auto stored = testing::picture_bytes(1, 100000);
    testing::write_zip(dir / "in.zip",
                       {{"a/picture.png", stored}, {"a/text.xml", std::string(5000, 'x')}});
    SourcePackage source(dir / "in.zip");
    {
        // The block ends the writer's life before the folder is listed, so the listing also shows
        // that no temporary outlives it.
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        for (const auto& entry : source.entries())
            writer.add_copy(entry.name, source, entry);
        writer.add_bytes(PartName("/fresh.xml"), "<fresh/>");
        writer.commit();
    }
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.zip", "out.zip"}));
    SourcePackage output(dir / "out.zip");
    ASSERT_EQ(output.entries().size(), 3u);
    for (const auto& entry : source.entries()) {
        const auto* copied = output.find(entry.name);
        ASSERT_TRUE(copied);
        // The same method and the same compressed size show that the entry was passed on as it
        // was. The contents alone would also match after unpacking and packing again.
        EXPECT_EQ(copied->method, entry.method) << entry.name.str();
        EXPECT_EQ(copied->compressed_size, entry.compressed_size) << entry.name.str();
        EXPECT_EQ(output.read(*copied), source.read(entry));
    }
    EXPECT_EQ(output.read(*output.find(PartName("/fresh.xml"))), "<fresh/>");
}

// Fresh parts are deflated while the next are added, yet every entry stands where it was added,
// before and after a copy large enough to be placed in advance.
TEST(PackageWriter, entries_stand_in_the_order_they_were_added) {
    ScratchDir dir;
    testing::write_zip(dir / "in.zip", {{"large.png", testing::picture_bytes(2, 400000)},
                                        {"small.xml", std::string(3000, 'y')}});
    SourcePackage source(dir / "in.zip");
    const auto& large = *source.find(PartName("/large.png"));
    const auto& small = *source.find(PartName("/small.xml"));
    // Fresh and copied parts alternate, with the large copy between two fresh ones, so an entry
    // written as soon as it is ready would stand out of turn.
    const std::vector<std::string> order{"/a.xml", "/small.xml", "/b.xml", "/large.png", "/c.xml"};
    {
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        // A fresh part is filled with the letter after the slash, so /b.xml holds 20000 times 'b'
        // and swapped contents would be noticed.
        for (const auto& name : order) {
            if (name == "/small.xml" || name == "/large.png")
                writer.add_copy(PartName(name), source, name == "/large.png" ? large : small);
            else
                writer.add_bytes(PartName(name), std::string(20000, name[1]));
        }
        writer.commit();
    }
    SourcePackage output(dir / "out.zip");
    std::vector<std::string> written;
    for (const auto& entry : output.entries()) {
        written.push_back(entry.name.str());
        // Fresh names such as /a.xml are 6 characters long and the copied ones 10, so the length
        // is enough to tell which content to expect. A new name in the order has to keep to this.
        auto expected = entry.name.str().size() == 6 ? std::string(20000, entry.name.str()[1])
                                                     : source.read(*source.find(entry.name));
        EXPECT_EQ(output.read(entry), expected) << entry.name.str();
    }
    EXPECT_EQ(written, order);
}

TEST(PackageWriter, more_entries_than_the_classic_format_holds_read_back) {
    ScratchDir dir;
    {
        // The classic zip end record counts entries in 16 bits, at most 65535, so 70000 need the
        // ZIP64 records to be written and read.
        PackageWriter writer(files::SaveTarget{dir / "many.zip"});
        for (int i = 0; i < 70000; ++i)
            writer.add_bytes(PartName("/e/" + std::to_string(i)), std::to_string(i));
        writer.commit();
    }
    SourcePackage package(dir / "many.zip");
    ASSERT_EQ(package.entries().size(), 70000u);
    // The last part added is the one lost if the count wraps: 70000 would come back as 4464.
    EXPECT_EQ(package.read(*package.find(PartName("/e/69999"))), "69999");
}

TEST(PackageWriter, without_commit_leaves_the_target_as_it_was_and_no_temporary) {
    ScratchDir dir;
    testing::write_zip(dir / "out.zip", {{"old.xml", "<old/>"}});
    {
        PackageWriter writer(files::SaveTarget{dir / "out.zip"});
        writer.add_bytes(PartName("/new.xml"), "<new/>");
    }
    // Both halves matter: the list of files shows that nothing of the abandoned save remains, and
    // the old part shows that the target was not touched.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"out.zip"}));
    EXPECT_TRUE(SourcePackage(dir / "out.zip").find(PartName("/old.xml")));
}

// Only a save that would lose the user's content on a system crash waits for the disk; every
// kind of target must still end up holding the new package.
TEST(PackageWriter, waits_for_the_disk_only_when_replacing_a_file_with_content) {
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
        bool replaces;
    };
    // An empty file counts as nothing to lose, so replacing it need not wait. A link is followed:
    // what counts is the content of the file it points to.
    const std::vector<Case> cases{
        {"absent", [](const auto&) {}, false},
        {"empty", [](const auto& target) { std::ofstream(target).flush(); }, false},
        {"with content",
         [](const auto& target) {
             testing::write_zip(target, {{"old.xml", "<old/>"}});
         },
         true},
        {"link to content",
         [](const auto& target) {
             // The real file sits beside the link, and the link holds only its file name, so it
             // resolves inside the scratch folder.
             testing::write_zip(target.string() + ".real", {{"old.xml", "<old/>"}});
             std::filesystem::create_symlink(target.filename().string() + ".real", target);
         },
         true},
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        auto target = dir / "out.zip";
        test.make(target);
        // Asked before the save, because afterwards the target has content in every case.
        EXPECT_EQ(replaces_existing_file(target), test.replaces) << test.name;
        {
            PackageWriter writer(files::SaveTarget{target});
            writer.add_bytes(PartName("/new.xml"), "<new/>");
            writer.commit();
        }
        SourcePackage output(target);
        EXPECT_TRUE(output.find(PartName("/new.xml"))) << test.name;
        // The new package replaces the old one as a whole, so a part that was only in the old one
        // is gone.
        EXPECT_FALSE(output.find(PartName("/old.xml"))) << test.name;
        auto files = dir.files();
        // Only the link case leaves this file behind. Taking it out of the list lets one
        // expectation serve every case and still catch a temporary left over.
        std::erase(files, "out.zip.real");
        EXPECT_EQ(files, (std::vector<std::string>{"out.zip"})) << test.name;
    }
}

TEST(PackageWriter, only_content_other_than_its_own_earlier_save_waits_for_the_disk) {
    ScratchDir dir;
    auto target = dir / "out.zip";
    // The commit returns the stamp of the file just saved. Passed to the next writer, it marks
    // that file as this work's own, so replacing it loses nothing of the user's.
    auto save = [&](std::optional<FileStamp> own_file) {
        PackageWriter writer(files::SaveTarget{target}, own_file);
        writer.add_bytes(PartName("/a.xml"), "<a/>");
        return writer.commit();
    };
    EXPECT_FALSE(must_reach_disk(target, std::nullopt)) << "nothing there yet";
    const FileStamp first = save(std::nullopt);
    EXPECT_EQ(stamp_of(target), first);
    EXPECT_TRUE(must_reach_disk(target, std::nullopt)) << "content of unknown origin";
    EXPECT_FALSE(must_reach_disk(target, first)) << "the same work's own earlier save";
    const FileStamp second = save(first);
    // Both saves write the same part, yet their stamps differ. A stamp tells one save from
    // another, not one content from another.
    EXPECT_NE(second, first);
    EXPECT_EQ(stamp_of(target), second);
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"out.zip"})) << "nothing of the first left";
    // Only the latest stamp fits. Once the second save is in place the first stamp describes a
    // file that no longer exists, so the content counts as foreign again.
    EXPECT_TRUE(must_reach_disk(target, first)) << "replaced since by another save";
    // Written by the zip writer of the tests and not by a PackageWriter, as another program would
    // change the file between two saves.
    testing::write_zip(target, {{"user.xml", "<changed/>"}});
    EXPECT_TRUE(must_reach_disk(target, second)) << "changed since by someone else";
}

// Room set aside on the disk is a hint: the package is as long as what was written into it,
// whether more room or less was set aside.
TEST(PackageWriter, a_package_is_as_long_as_its_entries_whatever_room_was_set_aside) {
    ScratchDir dir;
    std::optional<std::uintmax_t> unreserved;
    // No room, less than the package needs (a local file header alone takes 30 bytes) and far more
    // than it needs, at 4 MiB.
    for (std::uint64_t room : {0ull, 16ull, 4ull << 20}) {
        auto target = dir / ("out" + std::to_string(room) + ".zip");
        {
            PackageWriter writer(files::SaveTarget{target});
            writer.reserve(room);
            writer.add_bytes(PartName("/a.xml"), "<a/>");
            writer.commit();
        }
        auto size = std::filesystem::file_size(target);
        // The first pass sets no room aside, so its size is the measure for the others. Room left
        // over must be cut off at the end, or the package would be longer than its entries.
        if (!unreserved)
            unreserved = size;
        EXPECT_EQ(size, *unreserved) << room;
        SourcePackage output(target);
        EXPECT_EQ(output.read(*output.find(PartName("/a.xml"))), "<a/>") << room;
    }
}

TEST(PackageWriter, stale_temporaries_of_an_interrupted_save_are_removed) {
    ScratchDir dir;
    // A temporary carries the name of its target, which is how the ones of out.zip are told from
    // other files. The target itself need not exist for them to be removed.
    testing::write_zip(dir / ".~hapchigi.out.zip.Ab12Cd", {{"x", "y"}});
    testing::write_zip(dir / "other.zip", {{"x", "y"}});
    remove_stale_temporaries(dir / "out.zip");
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"other.zip"}));
}

TEST(PackageWriter, another_save_of_the_same_target_leaves_a_save_in_progress_alone) {
    ScratchDir dir;
    testing::write_zip(dir / "in.zip", {{"a.xml", "<a/>"}});
    SourcePackage source(dir / "in.zip");
    // This writer stays open while the cleanup runs for the same target. Its temporary is still in
    // use, so it must not be taken for one left by an interrupted save.
    PackageWriter first(files::SaveTarget{dir / "out.zip"});
    first.add_copy(PartName("/a.xml"), source, source.entries().front());
    remove_stale_temporaries(dir / "out.zip"); // as the next save of out.zip starts
    first.commit();
    SourcePackage output(dir / "out.zip");
    EXPECT_EQ(output.read(output.entries().front()), "<a/>");
}

TEST(SourcePackage, tells_the_same_bytes_however_they_are_compressed) {
    ScratchDir dir;
    const auto picture = testing::picture_bytes(3, 20000);
    auto other = picture;
    // One bit is changed in the middle and the length stays the same, so neither the size nor the
    // first bytes give the difference away.
    other[other.size() / 2] ^= 0x01;
    // The zip writer of the tests stores .png entries and deflates the rest.
    testing::write_zip(dir / "a.zip", {{"stored.png", picture}, {"deflated.bin", picture}});
    testing::write_zip(dir / "b.zip", {{"stored.png", picture}, {"other.bin", other}});
    SourcePackage a(dir / "a.zip"), b(dir / "b.zip");
    // Returns a copy of the entry. The name has to exist in the package, as the result of find is
    // used without a check.
    auto entry = [](const SourcePackage& package, const char* name) {
        return *package.find(PartName(std::string("/") + name));
    };
    EXPECT_TRUE(a.same_bytes(entry(a, "stored.png"), b, entry(b, "stored.png")));
    // One side is deflated and the other stored, so the compressed bytes differ and the comparison
    // has to be about the contents.
    EXPECT_TRUE(a.same_bytes(entry(a, "deflated.bin"), b, entry(b, "stored.png")));
    EXPECT_FALSE(a.same_bytes(entry(a, "deflated.bin"), b, entry(b, "other.bin")));
    EXPECT_FALSE(a.same_bytes(entry(a, "stored.png"), b, entry(b, "other.bin")));
}

TEST(SourcePackage, small_packages_read_in_turns_after_their_listing_each_give_their_own_bytes) {
    ScratchDir dir;
    std::vector<std::unique_ptr<SourcePackage>> packages;
    // Holds two entries for each package: package i has its a.png at index 2 * i and its b.xml
    // right after it.
    std::vector<Entry> parts;
    auto content = [](std::size_t i) { return "<p n=\"" + std::to_string(i) + "\"/>"; };
    for (std::size_t i = 0; i < 3; ++i) {
        auto file = dir / (std::to_string(i) + ".zip");
        // Parts at the same offsets in every file, of the same size.
        testing::write_zip(file, {{"a.png", content(i)}, {"b.xml", content(i) + content(i)}});
        packages.push_back(std::make_unique<SourcePackage>(file));
        parts.push_back(*packages.back()->find(PartName("/a.png")));
        parts.push_back(*packages.back()->find(PartName("/b.xml")));
        // The entries were copied out before this, and the returned listing ends with the loop
        // body. Reading must work from the copied entries alone.
        auto listing = packages.back()->forget_entries();
    }
    // More files than are kept read whole, so that each is read again after the others.
    for (std::size_t i : {0, 1, 2, 0, 2, 1, 1}) {
        EXPECT_EQ(packages[i]->read(parts[2 * i]), content(i)) << i;
        EXPECT_EQ(packages[i]->read(parts[2 * i + 1]), content(i) + content(i)) << i;
    }
    EXPECT_TRUE(packages[0]->same_bytes(parts[0], *packages[0], parts[0]));
    // Index 2 is a.png of the second package. It has the same size and offset as that of the first
    // and differs only in the digit, so mixing up the two files would make them look equal.
    EXPECT_FALSE(packages[0]->same_bytes(parts[0], *packages[1], parts[2]));
}

TEST(SourcePackage, refuses_what_a_package_must_not_hold) {
    struct Case {
        std::map<std::string, std::string> entries;
        Limits limits;
        ErrorKind kind;
    };
    // Each limit is set just for the case that breaks it: three entries against a limit of 2, and
    // 1000 bytes against 100. The cases with {} run under the default limits.
    Limits few;
    few.max_entries = 2;
    Limits small;
    small.max_entry_size = 100;
    const std::vector<Case> cases{
        {{{"A.xml", "1"}, {"a.xml", "2"}}, {}, ErrorKind::damaged}, // names differ only in case
        {{{"a/../../b.xml", "1"}}, {}, ErrorKind::damaged},
        {{{"1", "1"}, {"2", "2"}, {"3", "3"}}, few, ErrorKind::too_large},
        {{{"big.xml", std::string(1000, 'a')}}, small, ErrorKind::too_large},
        {{{"bomb.xml", std::string(3 << 20, 'a')}}, {}, ErrorKind::too_large}, // ratio above 1000
    };
    for (const auto& test : cases) {
        ScratchDir dir;
        testing::write_zip(dir / "p.zip", test.entries);
        // Nothing is read after opening, so the refusal has to come from the constructor. The
        // first entry's name labels the case if the package is accepted.
        if (auto error = hapchigi::testing::thrown<Error>(
                [&] { SourcePackage package(dir / "p.zip", test.limits); },
                test.entries.begin()->first, " accepted")) {
            // The kind separates a package that is wrong in itself from one that is merely over a
            // limit, and the archive says which file it was.
            EXPECT_EQ(error->kind(), test.kind) << error->what();
            EXPECT_EQ(error->archive(), dir / "p.zip");
        }
    }
}

} // namespace
} // namespace hapchigi::opc
