/*
 * Drives the automation server as an outside client would, through IDispatch calls by member name,
 * and checks the decks that end up on disk. The path is the same throughout: the fixture creates
 * the application object, opens a.pptx, names out.pptx with SaveAs, and then inserts, saves or
 * quits. SaveAs of an unchanged presentation only names the output, so many tests turn on when the
 * file is written and with which slides. Decks are told apart by their slide texts, such as A1 or
 * C3, and untouched files by their bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "com/com_ptr.h"
#include "com/registry.h"
#include "dispatch_call.h"
#include "engine/automation/server.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

namespace hapchigi::automation {
namespace {

using com::OwnedVariant;
using com::testing::invoke;
using com::testing::method_or_get;
using Texts = std::vector<std::string>;

// Makes one slide per text, in order, so that read_slide_texts() gives the same list back for an
// unchanged deck.
void write_deck(const std::filesystem::path& file, const Texts& texts) {
    hapchigi::testing::DeckPlan deck_plan;
    for (const auto& text : texts)
        deck_plan.slides.push_back({.text = text});
    hapchigi::testing::write_deck(file, deck_plan);
}

Texts read_slide_texts(const std::filesystem::path& file) {
    return hapchigi::testing::PackageProbe(file).slide_texts;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no error.
std::string bytes_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

OwnedVariant path(const std::filesystem::path& file) {
    return OwnedVariant::string(file.u16string());
}

// The pointer is borrowed: no reference is added, so it is good only while something else holds
// the object. In a call such as invoke(object_of(slides(pres)), ...) the temporary variant lives
// until the whole expression ends, which is long enough; storing the pointer from a temporary
// would not be. A wrong type is recorded as a test failure, but the function still returns.
IDispatch* object_of(const OwnedVariant& value) {
    EXPECT_EQ(value.type(), VT_DISPATCH);
    return value.raw().pdispVal;
}

// These are the preparation steps for the failure tables. They get the scratch directory before
// the call under test is made.
const auto nothing = [](const std::filesystem::path&) {};
const auto text_file = [](const std::filesystem::path& dir) {
    std::ofstream(dir / "notes.txt") << "hello";
};
// A directory with a deck's extension, so that a refusal cannot come from the extension.
const auto folder = [](const std::filesystem::path& dir) {
    std::filesystem::create_directory(dir / "sub.pptx");
};

// Two directory entries for one file: replacing the file under one name would leave the other name
// with the old content.
const auto linked_deck = [](const std::filesystem::path& dir) {
    write_deck(dir / "linked.pptx", {"old"});
    std::filesystem::create_hard_link(dir / "linked.pptx", dir / "second-name.pptx");
};

// Holds the application, the Presentations collection and the opened presentation, so that the raw
// pointers handed to the tests stay valid. A test can drop these references itself to act as a
// client that goes away.
class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what an earlier test may have left in the COM layer. The server must be
        // registered before CLSIDFromProgID can find its name.
        com::reset();
        CoInitialize(nullptr);
        register_server();
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"PowerPoint.Application", &clsid), S_OK);
        IDispatch* raw = nullptr;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&raw)),
                  S_OK);
        // CoCreateInstance returns a reference that the caller owns; adopt takes it over without
        // adding another.
        app_ = com::ComPtr<IDispatch>::adopt(raw);
        // The decks have two, one and three slides, so a merge of all of them has six.
        write_deck(dir_ / "a.pptx", {"A1", "A2"});
        write_deck(dir_ / "b.pptx", {"B1"});
        write_deck(dir_ / "c.pptx", {"C1", "C2", "C3"});
    }
    void TearDown() override {
        // The application is released while the COM layer is still set up, and only then is the
        // layer reset.
        app_ = nullptr;
        com::reset();
    }

    // The result is kept in presentations_, so the returned pointer is good until the next call
    // replaces it.
    IDispatch* presentations() {
        presentations_ = invoke(app_.get(), u"Presentations", method_or_get).result;
        return object_of(presentations_);
    }
    // Opens a.pptx and saves it as out.pptx; the presentation stays held by the fixture.
    IDispatch* open_and_save_as_output() {
        pres_ = invoke(presentations(), u"Open", DISPATCH_METHOD, {path(dir_ / "a.pptx")}).result;
        // The file name goes in by reference, so the string stays the caller's and is freed here
        // after the call. The check is an EXPECT because GoogleTest's ASSERT macros cannot be used
        // in a function that returns a value.
        BSTR output = com::alloc_bstr((dir_ / "out.pptx").u16string());
        EXPECT_EQ(invoke(object_of(pres_), u"SaveAs", DISPATCH_METHOD,
                         {OwnedVariant::string_ref(&output)})
                      .hr,
                  S_OK);
        SysFreeString(output);
        return object_of(pres_);
    }
    OwnedVariant slides(IDispatch* pres) { return invoke(pres, u"Slides", method_or_get).result; }

    // Declared first and therefore destroyed last, after the objects below that work on files in
    // it.
    hapchigi::testing::ScratchDir dir_;
    com::ComPtr<IDispatch> app_;
    OwnedVariant presentations_;
    OwnedVariant pres_;
};

TEST_F(ObjectModel, merges_as_the_merger_drives_it) {
    ASSERT_EQ(
        invoke(app_.get(), u"Visible", DISPATCH_PROPERTYPUT, {OwnedVariant::boolean(true)}).hr,
        S_OK);
    EXPECT_EQ(invoke(app_.get(), u"Visible", method_or_get).result.raw().boolVal, VARIANT_TRUE);
    const std::string input_before = bytes_of(dir_ / "a.pptx");
    IDispatch* pres = open_and_save_as_output();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.pptx")) << "the Save to come writes it";
    EXPECT_EQ(com::bstr_view(invoke(pres, u"FullName", method_or_get).result.raw().bstrVal),
              (dir_ / "out.pptx").u16string());

    // Count is read again before each insert and passed on as the index, so the slides go to the
    // end: b.pptx after slide 2, c.pptx after slide 3, six in all.
    for (const char* file : {"b.pptx", "c.pptx"}) {
        OwnedVariant count = invoke(object_of(slides(pres)), u"Count", method_or_get).result;
        ASSERT_EQ(count.type(), VT_I4);
        auto inserted = invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                               {path(dir_ / file), count});
        ASSERT_EQ(inserted.hr, S_OK) << com::to_utf8(inserted.description);
    }
    EXPECT_EQ(invoke(object_of(slides(pres)), u"Count", method_or_get).result.raw().lVal, 6);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.pptx")) << "written only by Save";
    ASSERT_EQ(invoke(pres, u"Save", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(read_slide_texts(dir_ / "out.pptx"), (Texts{"A1", "A2", "B1", "C1", "C2", "C3"}));
    // The output began as a copy of a.pptx under a new name; the input itself must stay the same
    // byte for byte.
    EXPECT_EQ(bytes_of(dir_ / "a.pptx"), input_before);
    EXPECT_EQ(invoke(app_.get(), u"Quit", DISPATCH_METHOD).hr, S_OK);
}

// The index is the number of slides that stay in front, so 0 inserts before the first. The range
// holds the optional arguments after it, the first and last slide to take from c.pptx, counted
// from 1.
struct InsertCase {
    const char* what;
    LONG index;
    std::vector<OwnedVariant> range;
    Texts expected;
    LONG inserted;
};

// GoogleTest finds this by argument type and prints the case's name on a failure in place of its
// raw bytes.
void PrintTo(const InsertCase& c, std::ostream* out) {
    *out << c.what;
}

class Insert : public ObjectModel, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(Insert, places_the_slides_after_the_index) {
    const auto& c = GetParam();
    IDispatch* pres = open_and_save_as_output();
    std::vector<OwnedVariant> args{path(dir_ / "c.pptx"), OwnedVariant::integer(c.index)};
    // An empty range adds nothing, so the call has just two arguments; this differs from
    // range_left_out, which passes two arguments marked as missing.
    args.insert(args.end(), c.range.begin(), c.range.end());
    auto out = invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD, args);
    ASSERT_EQ(out.hr, S_OK) << com::to_utf8(out.description);
    EXPECT_EQ(out.result.raw().lVal, c.inserted);
    ASSERT_EQ(invoke(pres, u"Save", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(read_slide_texts(dir_ / "out.pptx"), c.expected);
}

const auto I = OwnedVariant::integer;
// With index 2 and the range 2 to 3, C2 and C3 follow A2 and the call returns 2. An end of -1
// means through the last slide, so 3 to -1 takes C3 alone. The lambda makes what part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Insert,
    ::testing::Values(InsertCase{"before_the_first", 0, {}, {"C1", "C2", "C3", "A1", "A2"}, 3},
                      InsertCase{"in_the_middle", 1, {}, {"A1", "C1", "C2", "C3", "A2"}, 3},
                      InsertCase{"a_range", 2, {I(2), I(3)}, {"A1", "A2", "C2", "C3"}, 2},
                      InsertCase{"from_a_start_on", 2, {I(2)}, {"A1", "A2", "C2", "C3"}, 2},
                      InsertCase{"to_the_end_marker", 2, {I(3), I(-1)}, {"A1", "A2", "C3"}, 1},
                      InsertCase{"range_left_out",
                                 2,
                                 {OwnedVariant::missing(), OwnedVariant::missing()},
                                 {"A1", "A2", "C1", "C2", "C3"},
                                 3}),
    [](const auto& info) { return std::string(info.param.what); });

// What SaveAs left for later, Quit writes as the presentation was then: the slides inserted
// since, never saved, do not go in.
TEST_F(ObjectModel, quit_discards_what_is_open) {
    IDispatch* pres = open_and_save_as_output();
    ASSERT_EQ(invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                     {path(dir_ / "b.pptx"), I(2)})
                  .hr,
              S_OK);
    ASSERT_EQ(invoke(app_.get(), u"Quit", DISPATCH_METHOD).hr, S_OK);
    // The application object still answers after Quit, because the fixture holds a reference to
    // it; the collection is now empty.
    EXPECT_EQ(invoke(presentations(), u"Count", method_or_get).result.raw().lVal, 0);
    // pres_ keeps the object alive, so the call reaches a presentation that is closed and must get
    // an error, not a crash.
    auto save = invoke(pres, u"Save", DISPATCH_METHOD);
    EXPECT_EQ(save.hr, DISP_E_EXCEPTION);
    EXPECT_NE(save.description.find(u"closed"), std::u16string::npos);
    EXPECT_EQ(read_slide_texts(dir_ / "out.pptx"), (Texts{"A1", "A2"}));
}

// SaveAs of a presentation as it was opened writes at the next Save, or at Quit, or before a
// SaveAs elsewhere; each file holds the presentation as it was when it was named.
struct LaterCase {
    const char* what;
    // Insert is the test's shorthand for inserting b.pptx after slide 2; the other words are real
    // member names.
    std::vector<const char16_t*> calls; // after Open(a.pptx), SaveAs(out.pptx)
    Texts out;
    Texts other; // other.pptx, when named
};

void PrintTo(const LaterCase& c, std::ostream* out) {
    *out << c.what;
}

class SaveAsLater : public ObjectModel, public ::testing::WithParamInterface<LaterCase> {};

TEST_P(SaveAsLater, writes_each_file_as_the_presentation_was_when_it_was_named) {
    const auto& c = GetParam();
    IDispatch* pres = open_and_save_as_output();
    // Quit goes to the application, everything else to the presentation or its slides. Passing
    // call.data() as a terminated string works because each view covers a whole literal; a view of
    // part of one would not do.
    for (std::u16string_view call : c.calls) {
        com::testing::Outcome out;
        if (call == u"Insert")
            out = invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                         {path(dir_ / "b.pptx"), I(2)});
        else if (call == u"SaveAs")
            out = invoke(pres, u"SaveAs", DISPATCH_METHOD, {path(dir_ / "other.pptx")});
        else
            out = invoke(call == u"Quit" ? app_.get() : pres, call.data(), DISPATCH_METHOD);
        ASSERT_EQ(out.hr, S_OK) << com::to_utf8(out.description);
    }
    EXPECT_EQ(read_slide_texts(dir_ / "out.pptx"), c.out);
    if (!c.other.empty()) {
        EXPECT_EQ(read_slide_texts(dir_ / "other.pptx"), c.other);
    }
}

// In before_a_save_as_elsewhere the second SaveAs first writes out.pptx with A1 and A2; B1 comes
// in later and reaches only other.pptx. In by_quit_as_it_was_named the insert comes before the
// second SaveAs, so Quit writes other.pptx with B1 although Save is never called.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsLater,
    ::testing::Values(LaterCase{"by_quit", {u"Quit"}, {"A1", "A2"}, {}},
                      LaterCase{"by_save", {u"Insert", u"Save"}, {"A1", "A2", "B1"}, {}},
                      LaterCase{"before_a_save_as_elsewhere",
                                {u"SaveAs", u"Insert", u"Save", u"Quit"},
                                {"A1", "A2"},
                                {"A1", "A2", "B1"}},
                      LaterCase{"by_quit_as_it_was_named",
                                {u"Insert", u"SaveAs", u"Quit"},
                                {"A1", "A2"},
                                {"A1", "A2", "B1"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The output SaveAs named is the presentation's own file before anything is written there:
// what stands there is no input, since the Save to come replaces it.
TEST_F(ObjectModel, the_output_named_by_save_as_is_refused_as_an_input) {
    write_deck(dir_ / "out.pptx", {"old"});
    IDispatch* pres = open_and_save_as_output();
    auto out = invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                      {path(dir_ / "out.pptx"), I(2)});
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    // The wording tells this refusal from other failures that would also name the file.
    EXPECT_NE(com::to_utf8(out.description).find("saved to"), std::string::npos)
        << com::to_utf8(out.description);
}

// Nothing is written before the Save that follows, so SaveAs refuses at once what that Save
// could not write, and leaves nothing behind.
struct RefusedCase {
    const char* what;
    std::function<void(const std::filesystem::path& dir)> prepare;
    std::string file;
    std::string named;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.what;
}

class SaveAsRefused : public ObjectModel, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SaveAsRefused, at_once_what_its_save_could_not_write) {
    const auto& c = GetParam();
    c.prepare(dir_.path());
    const auto target = dir_ / c.file;
    // what stands there as a file, and stays so
    auto standing_file = [&] {
        // A missing target and a folder both read as empty, so one comparison covers them along
        // with the real file, whose bytes must not change.
        return std::filesystem::is_regular_file(target) ? bytes_of(target) : "";
    };
    const std::string standing = standing_file();
    OwnedVariant pres =
        invoke(presentations(), u"Open", DISPATCH_METHOD, {path(dir_ / "a.pptx")}).result;
    auto out = invoke(object_of(pres), u"SaveAs", DISPATCH_METHOD, {path(target)});
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    const std::string description = com::to_utf8(out.description);
    EXPECT_NE(description.find(c.named), std::string::npos) << description;
    // Quit is when a save still waiting would be written, so the directory is checked only after
    // it: a refused SaveAs must have left nothing to write.
    EXPECT_EQ(invoke(app_.get(), u"Quit", DISPATCH_METHOD).hr, S_OK);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".~")) << entry.path();
    EXPECT_EQ(standing_file(), standing);
}

// The first three must mention the file; the last must mention the reason, since the file's name
// alone would not explain the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAsRefused,
    ::testing::Values(RefusedCase{"into_a_missing_folder", nothing, "no/such/out.pptx", "out.pptx"},
                      RefusedCase{"onto_a_folder", folder, "sub.pptx", "sub.pptx"},
                      RefusedCase{"of_no_known_format", nothing, "out.txt", "out.txt"},
                      RefusedCase{"over_a_file_of_two_names", linked_deck, "linked.pptx",
                                  "other name"}),
    [](const auto& info) { return std::string(info.param.what); });

// Each case: a call that must fail as an automation error naming the file involved.
struct FailureCase {
    const char* what;
    std::function<void(const std::filesystem::path& dir)> prepare;
    bool on_presentation; // false: Presentations.Open(file)
    const char16_t* member;
    std::string file;
    std::string named; // what the description must mention
    // Used only by InsertFromFile; Open and SaveAs get just the file.
    LONG index = 0;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class Failure : public ObjectModel, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failure, becomes_an_automation_error_that_names_the_file) {
    const auto& c = GetParam();
    c.prepare(dir_.path());
    const auto file = dir_ / c.file;
    com::testing::Outcome out;
    // Open goes to the collection, SaveAs to a presentation that already has out.pptx as its
    // output, and the remaining member to that presentation's slides.
    if (!c.on_presentation) {
        out = invoke(presentations(), c.member, DISPATCH_METHOD, {path(file)});
    } else if (std::u16string_view(c.member) == u"SaveAs") {
        out = invoke(open_and_save_as_output(), c.member, DISPATCH_METHOD, {path(file)});
    } else {
        out = invoke(object_of(slides(open_and_save_as_output())), c.member, DISPATCH_METHOD,
                     {path(file), I(c.index)});
    }
    EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(out.source, u"hapchigi");
    const std::string description = com::to_utf8(out.description);
    EXPECT_NE(description.find(c.named), std::string::npos) << description;
}

// For a bad index the file at issue is the presentation being changed, so out.pptx is named and
// not b.pptx. It has two slides, which makes 3 the first index past the end. insert_missing uses
// the valid index 2, so that only the file can be wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failure,
    ::testing::Values(
        FailureCase{"open_missing", nothing, false, u"Open", "missing.pptx", "missing.pptx"},
        FailureCase{"open_not_a_package", text_file, false, u"Open", "notes.txt", "notes.txt"},
        FailureCase{"open_a_folder", folder, false, u"Open", "sub.pptx", "sub.pptx"},
        FailureCase{"insert_missing", nothing, true, u"InsertFromFile", "missing.pptx",
                    "missing.pptx", 2},
        FailureCase{"insert_index_past_the_end", nothing, true, u"InsertFromFile", "b.pptx",
                    "out.pptx", 3},
        FailureCase{"insert_negative_index", nothing, true, u"InsertFromFile", "b.pptx", "out.pptx",
                    -1},
        FailureCase{"save_into_missing_folder", nothing, true, u"SaveAs", "no/such/out.pptx",
                    "out.pptx"}),
    [](const auto& info) { return std::string(info.param.what); });

// The listing has out.pptx although Save is never called: the second SaveAs writes what the first
// one left waiting, even though it then fails on the folder.
TEST_F(ObjectModel, a_failed_save_as_leaves_nothing_behind) {
    IDispatch* pres = open_and_save_as_output();
    std::filesystem::create_directory(dir_ / "taken.pptx");
    EXPECT_EQ(invoke(pres, u"SaveAs", DISPATCH_METHOD, {path(dir_ / "taken.pptx")}).hr,
              DISP_E_EXCEPTION);
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        left.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::filesystem::path>{"a.pptx", "b.pptx", "c.pptx", "out.pptx",
                                                        "taken.pptx"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "taken.pptx"));
}

// What stood at the output is kept until Quit ends the presentation's work after a save that
// succeeded; released without Quit (its client stopped on an error), or after a failed save, the
// presentation leaves the output as it found it.
struct EndCase {
    const char* what;
    bool had_output;
    bool fail_last_save;
    bool quit;
    Texts expected; // in out.pptx; empty: the previous file, or none
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.what;
}

class WorkEnd : public ObjectModel, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WorkEnd, keeps_or_puts_back_the_previous_output) {
    const auto& c = GetParam();
    const auto out = dir_ / "out.pptx";
    if (c.had_output)
        write_deck(out, {"old"});
    // Taken before the presentation is opened, so it describes the output as the work found it.
    const bool existed = std::filesystem::exists(out);
    const std::string previous = existed ? bytes_of(out) : "";
    IDispatch* pres = open_and_save_as_output();
    ASSERT_EQ(invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                     {path(dir_ / "b.pptx"), I(2)})
                  .hr,
              S_OK);
    // The link is made after SaveAs has accepted the name, so the failure comes from Save. It
    // needs a file at out.pptx, so such a case must also set had_output.
    if (c.fail_last_save) // a second name makes the output one that is not replaced
        std::filesystem::create_hard_link(out, dir_ / "other.pptx");
    EXPECT_EQ(invoke(pres, u"Save", DISPATCH_METHOD).hr,
              c.fail_last_save ? DISP_E_EXCEPTION : S_OK);
    if (c.quit) {
        ASSERT_EQ(invoke(app_.get(), u"Quit", DISPATCH_METHOD).hr, S_OK);
    }
    // Drops the references the fixture holds, as a client that ends would. The previous output may
    // be put back only at this point, so the files are checked afterwards.
    pres_ = OwnedVariant{};
    presentations_ = OwnedVariant{};
    app_ = nullptr;

    // Empty expected texts mean the output is as it was before: the same bytes if there was a
    // file, no file otherwise.
    if (!c.expected.empty()) {
        EXPECT_EQ(read_slide_texts(out), c.expected);
    } else if (existed) {
        EXPECT_EQ(bytes_of(out), previous);
    } else {
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".~")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkEnd,
    ::testing::Values(EndCase{"saved_then_quit", true, false, true, {"A1", "A2", "B1"}},
                      EndCase{"released_without_quit", true, false, false, {}},
                      EndCase{"released_without_quit_where_nothing_was", false, false, false, {}},
                      EndCase{"quit_after_a_failed_save", true, true, true, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// IDispatch stores arguments in reverse, so position 0 is the last one, here the index given as a
// string; the path would be 1. Neither the text 2 for a number nor the integer 1 for a boolean is
// converted.
TEST_F(ObjectModel, arguments_of_the_wrong_kind_are_a_type_mismatch) {
    IDispatch* pres = open_and_save_as_output();
    auto out = invoke(object_of(slides(pres)), u"InsertFromFile", DISPATCH_METHOD,
                      {path(dir_ / "b.pptx"), OwnedVariant::string(u"2")});
    EXPECT_EQ(out.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(out.arg_err, 0u);
    EXPECT_EQ(invoke(app_.get(), u"Visible", DISPATCH_PROPERTYPUT, {I(1)}).hr, DISP_E_TYPEMISMATCH);
}

} // namespace
} // namespace hapchigi::automation
