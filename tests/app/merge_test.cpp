#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QTest>

#include "app/Merge.h"
#include "app_window.h"
#include "com/bstr.h"
#include "com/registry.h"
#include "plain_dispatch.h"
#include "tests/support/tools.h"
#include "vcl/ComObj.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::com::to_utf8;
using Lines = std::vector<std::string>;

constexpr CLSID fake_clsid{0xFA4E, 0, 0, {1}};
// Serves both as the slide count after opening the first file and as the growth per insertion, so
// the count before the insertion of file i is 3 * i.
constexpr int slides_per_file = 3;

// What the fake server is told to do, and what it saw.
struct Script {
    std::string fail_at; // member that answers with a server failure
    std::string unknown; // member whose name is not known
    Lines events;        // "lookup Object.Member" and "Object.Member kind args"
    int created = 0;     // application objects made
    int alive = 0;       // objects not yet released
    // Starts as if the first file were already open, since opening does not change it.
    int slides = slides_per_file;
};

// Puts type and value into the text, so an argument of the right value but the wrong type fails
// the comparison. True reads "VT_BOOL:-1", as VARIANT_TRUE is -1. A type not listed gives its
// number, which then shows up in the failed comparison.
std::string describe(const VARIANT& v) {
    switch (v.vt) {
    case VT_BOOL:
        return "VT_BOOL:" + std::to_string(v.boolVal);
    case VT_I4:
        return "VT_I4:" + std::to_string(v.lVal);
    case VT_BSTR:
        return "VT_BSTR:" + to_utf8(hapchigi::com::bstr_view(v.bstrVal));
    case VT_BYREF | VT_BSTR:
        return "VT_BYREF|VT_BSTR:" + to_utf8(hapchigi::com::bstr_view(*v.pbstrVal));
    default:
        return "vt" + std::to_string(v.vt);
    }
}

// A property put carries its value as one argument named DISPID_PROPERTYPUT, so it is tested
// before other named arguments. A read is expected with the method and property-get flags
// together; any other combination comes out as its number.
std::string describe_kind(WORD flags, const DISPPARAMS& params) {
    if (flags == DISPATCH_PROPERTYPUT && params.cNamedArgs == 1 &&
        params.rgdispidNamedArgs[0] == DISPID_PROPERTYPUT)
        return "put";
    if (params.cNamedArgs != 0)
        return "named";
    if (flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET))
        return "get";
    return flags == DISPATCH_METHOD ? "method" : "flags" + std::to_string(flags);
}

// Stands in for the office suite: records every look-up and call, in order, with the
// kinds of the arguments, and hands out further recording objects as the suite would.
class Recorder final : public PlainDispatch {
public:
    Recorder(std::string role, Script& script) : role_(std::move(role)), script_(script) {
        ++script_.alive;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        const std::string name = to_utf8(names[0]);
        // Logged before the check, so a look-up that fails is still the last event a test sees.
        script_.events.push_back("lookup " + role_ + "." + name);
        if (count != 1 || name == script_.unknown)
            return DISP_E_UNKNOWNNAME;
        members_.push_back(name);
        // The id is the position in members_ counted from 1. Looking a name up again adds another
        // entry with a new id, and the earlier id stays valid.
        ids[0] = static_cast<DISPID>(members_.size());
        return S_OK;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT*) override {
        const std::string& member = members_.at(id - 1);
        std::string event = role_ + "." + member + " " + describe_kind(flags, *params);
        // Automation passes arguments last first, so counting down restores the order in which
        // they were written: for InsertFromFile the path is rgvarg[1] and the position rgvarg[0].
        // Testing i before lowering it lets the unsigned index stop at 0.
        for (UINT i = params->cArgs; i-- > 0;)
            event += " " + describe(params->rgvarg[i]);
        // Recorded before the failure below, so the failing call itself is part of the events.
        script_.events.push_back(event);
        if (member == script_.fail_at) {
            // Both strings are allocated for the caller, which owns and frees them under the rules
            // for EXCEPINFO.
            excep->bstrSource = SysAllocString(u"Fake");
            excep->bstrDescription = SysAllocString(u"b.pptx: not a presentation package");
            return DISP_E_EXCEPTION;
        }
        // Done before the check for a null result, so the slides are counted even when the caller
        // ignores the returned value.
        if (member == "InsertFromFile")
            script_.slides += slides_per_file;
        if (result == nullptr)
            return S_OK;
        if (member == "Presentations" || member == "Open" || member == "Slides") {
            // What Open returns is recorded as "Pres"; the other two objects go by the name of the
            // member that returned them.
            const std::string role = member == "Open" ? "Pres" : member;
            result->vt = VT_DISPATCH;
            result->pdispVal = new Recorder(role, script_);
        } else if (member == "Count") {
            result->vt = VT_I4;
            result->lVal = script_.slides;
        }
        return S_OK;
    }

private:
    // Private, so a Recorder cannot live on the stack or be deleted through its own type. Its end
    // lowers alive, which is how tests notice a reference that was not released.
    ~Recorder() override { --script_.alive; }

    std::string role_;
    // Shared by the recorders of one test and not owned, so the fixture's Script must outlive
    // them.
    Script& script_;
    Lines members_;
};

// The conversation the merger must hold, step for step, for the given files.
Lines conversation(const Lines& files, const std::string& output) {
    Lines steps;
    // Adds two events, because the merger looks a member up again each time it uses it.
    const auto call = [&](const std::string& object, const std::string& member,
                          const std::string& how) {
        steps.push_back("lookup " + object + "." + member);
        steps.push_back(object + "." + member + " " + how);
    };
    call("App", "Visible", "put VT_BOOL:-1");
    call("App", "Presentations", "get");
    call("Presentations", "Open", "method VT_BSTR:" + files[0]);
    call("Pres", "SaveAs", "method VT_BYREF|VT_BSTR:" + output);
    // Slides is fetched twice per file, once for Count and once for InsertFromFile. The position
    // is the count so far, so four files give 3, 6 and 9 and each file lands behind the one
    // before.
    for (std::size_t i = 1; i < files.size(); ++i) {
        call("Pres", "Slides", "get");
        call("Slides", "Count", "get");
        call("Pres", "Slides", "get");
        call("Slides", "InsertFromFile",
             "method VT_BSTR:" + files[i] + " VT_I4:" + std::to_string(slides_per_file * i));
    }
    call("Pres", "Save", "method");
    call("App", "Quit", "method");
    return steps;
}

class Merger : public ::testing::Test {
protected:
    void SetUp() override {
        hapchigi::com::reset();
        CoInitialize(nullptr);
        // The factory refers to the fixture, so TearDown removes the registration before script_
        // goes away.
        hapchigi::com::register_class(u"PowerPoint.Application", fake_clsid, [this] {
            ++script_.created;
            return static_cast<IUnknown*>(new Recorder("App", script_));
        });
    }
    void TearDown() override { hapchigi::com::reset(); }

    // Runs a fresh TMerge over a list that lives only for this call. Exceptions pass through to
    // the test.
    bool merge(const Lines& files, const std::string& output) {
        TStringList list;
        for (const auto& file : files)
            list.Add(UnicodeString(file));
        TMerge merger;
        return merger.pptmerge(&list, UnicodeString(output));
    }

    Script script_;
    hapchigi::vcl::MessageBoxCapture boxes_;
};

TEST_F(Merger, two_files_hold_the_conversation_step_for_step) {
    ASSERT_TRUE(merge({"/d/a.pptx", "/d/b.pptx"}, "/d/out.pptx"));
    // Written out in full instead of taken from conversation(), so a mistake in that helper cannot
    // hide the same mistake in the merger.
    EXPECT_EQ(script_.events, (Lines{
                                  "lookup App.Visible",
                                  "App.Visible put VT_BOOL:-1",
                                  "lookup App.Presentations",
                                  "App.Presentations get",
                                  "lookup Presentations.Open",
                                  "Presentations.Open method VT_BSTR:/d/a.pptx",
                                  "lookup Pres.SaveAs",
                                  "Pres.SaveAs method VT_BYREF|VT_BSTR:/d/out.pptx",
                                  "lookup Pres.Slides",
                                  "Pres.Slides get",
                                  "lookup Slides.Count",
                                  "Slides.Count get",
                                  "lookup Pres.Slides",
                                  "Pres.Slides get",
                                  "lookup Slides.InsertFromFile",
                                  "Slides.InsertFromFile method VT_BSTR:/d/b.pptx VT_I4:3",
                                  "lookup Pres.Save",
                                  "Pres.Save method",
                                  "lookup App.Quit",
                                  "App.Quit method",
                              }));
    EXPECT_EQ(script_.alive, 0) << "every reference is released";
    EXPECT_TRUE(boxes_.boxes().empty());
}

struct ConversationCase {
    const char* what;
    Lines files;
    std::string output;
};

// GoogleTest finds this by name and uses it in its output in place of a dump of the object's
// bytes.
void PrintTo(const ConversationCase& c, std::ostream* out) {
    *out << c.what;
}

class Conversation : public Merger, public ::testing::WithParamInterface<ConversationCase> {};

TEST_P(Conversation, follows_the_list_in_order) {
    const auto& c = GetParam();
    ASSERT_TRUE(merge(c.files, c.output));
    EXPECT_EQ(script_.events, conversation(c.files, c.output));
    EXPECT_EQ(script_.created, 1);
    EXPECT_EQ(script_.alive, 0);
}

// A file listed twice is inserted twice, at 3 and then 6, and the output path goes through
// untouched even when empty or relative. The last argument turns the names into test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversation,
    ::testing::Values(
        ConversationCase{"one_file", {"/d/a.pptx"}, "/d/out.pptx"},
        ConversationCase{"several_files",
                         {"/d/a.pptx", "/d/b.pptm", "/d/c.potx", "/d/한글.pptx"},
                         "/d/합친파일.pptx"},
        ConversationCase{"same_file_twice", {"/d/a.pptx", "/d/b.pptx", "/d/b.pptx"}, "/d/o.pptx"},
        ConversationCase{"empty_output_passed_unchanged", {"/d/a.pptx", "/d/b.pptx"}, ""},
        ConversationCase{"relative_output_passed_unchanged", {"/d/a.pptx"}, "out"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Merger, a_missing_server_is_reported_and_nothing_else_happens) {
    // Drops the Recorder registered in SetUp and starts COM again, so creating the server fails
    // for want of the class.
    hapchigi::com::reset();
    CoInitialize(nullptr);
    EXPECT_FALSE(merge({"/d/a.pptx", "/d/b.pptx"}, "/d/out.pptx"));
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text,
              UnicodeString(u"에러발생...아마도 오피스가 안깔려있는거 같아여..."));
    EXPECT_TRUE(script_.events.empty());
}

TEST_F(Merger, a_server_failure_stops_the_conversation_with_the_servers_description) {
    script_.fail_at = "InsertFromFile";
    try {
        merge({"/d/a.pptx", "/d/b.pptx", "/d/c.pptx"}, "/d/out.pptx");
        FAIL() << "no exception";
    } catch (const EOleException& error) {
        // Message and Source are the strings the Recorder put into EXCEPINFO.
        EXPECT_EQ(error.Message, UnicodeString("b.pptx: not a presentation package"));
        EXPECT_EQ(error.Source, UnicodeString("Fake"));
    }
    // The third file is not reached either: the failed call is the last event.
    EXPECT_EQ(script_.events.back(), "Slides.InsertFromFile method VT_BSTR:/d/b.pptx VT_I4:3")
        << "no Save, no Quit after the failure";
    EXPECT_EQ(script_.alive, 0) << "references released on the way out";
    EXPECT_TRUE(boxes_.boxes().empty());
}

TEST_F(Merger, a_member_the_server_does_not_know_is_named_in_the_error) {
    script_.unknown = "SaveAs";
    try {
        merge({"/d/a.pptx"}, "/d/out.pptx");
        FAIL() << "no exception";
    } catch (const EOleError& error) {
        EXPECT_EQ(error.Message,
                  UnicodeString("Method 'SaveAs' not supported by automation object"));
    }
    // The look-up failed, so no SaveAs call follows it.
    EXPECT_EQ(script_.events.back(), "lookup Pres.SaveAs");
    EXPECT_EQ(script_.alive, 0);
}

// Spellings of the output path relative to a folder holding a.pptx, links of both kinds to it,
// and sub/.
class OutputNamingAnInput : public Merger, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutputNamingAnInput, is_refused_before_the_server_starts) {
    hapchigi::testing::ScratchDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "a.pptx") << "input";
    std::filesystem::create_symlink(dir / "a.pptx", dir / "link.pptx");
    std::filesystem::create_hard_link(dir / "a.pptx", dir / "hard.pptx");
    std::string output = GetParam();
    // Stands for the folder's absolute path, which is known only at run time. Spellings without it
    // are relative and depend on the working directory set below.
    if (output.starts_with("DIR"))
        output.replace(0, 3, dir.path().string());
    const auto cwd = std::filesystem::current_path();
    // From sub/, "../a.pptx" names the input. The working directory belongs to the whole process,
    // so it is put back before the checks.
    std::filesystem::current_path(dir / "sub");
    // The input named by the output comes second, so comparing only the first file would miss it.
    // b.pptx does not exist, and that must not get in the way.
    const bool merged = merge({(dir / "b.pptx").string(), (dir / "a.pptx").string()}, output);
    std::filesystem::current_path(cwd);

    EXPECT_FALSE(merged);
    // No application object was made, so the refusal came before any contact with the server.
    EXPECT_EQ(script_.created, 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.Pos(u"저장할 파일이"), 0);
    // Still the five bytes of "input", so the file was not overwritten.
    EXPECT_EQ(std::filesystem::file_size(dir / "a.pptx"), 5u);
}

// Apart from the first, these differ from the listed path as text. The hard link has no target to
// follow, so only comparing the files themselves shows that it is the same one.
INSTANTIATE_TEST_SUITE_P(Spellings, OutputNamingAnInput,
                         ::testing::Values("DIR/a.pptx", "../a.pptx", "DIR/sub/../a.pptx",
                                           "../link.pptx", "../hard.pptx", "DIR//./a.pptx"));

// The window passes whatever Edit1 holds, an empty path included, to the merger as it is.
TEST_F(Merger, the_window_passes_an_empty_path_on_unchanged) {
    // The plain AppWindow leaves COM alone, so the Recorder registered in SetUp receives the
    // calls.
    AppWindow window;
    window.form->ListBox1->Items->Add(u"/d/a.pptx");
    window.form->Edit1->Text = u"";
    QTest::mouseClick(window.form->Button1->widget(), Qt::LeftButton);
    EXPECT_EQ(script_.events, conversation({"/d/a.pptx"}, ""));
    // Only the completion message appears: an empty path raises no question about replacing a
    // file.
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_EQ(boxes_.boxes()[0].text, UnicodeString(u"합치기 완료~~"));
}

} // namespace
