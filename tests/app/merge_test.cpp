#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/Merge.h"
#include "app/Unit1.h"
#include "com/bstr.h"
#include "com/registry.h"
#include "engine/automation/server.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"
#include "vcl/ComObj.h"
#include "vcl/message_box.h"

namespace {

using hapchigi::com::to_utf8;
using Lines = std::vector<std::string>;

constexpr CLSID kFakeClsid{0xFA4E, 0, 0, {1}};
constexpr int kSlidesPerFile = 3;

// What the fake server is told to do, and what it saw.
struct Script {
    std::string fail_at; // member that answers with a server failure
    std::string unknown; // member whose name is not known
    Lines events;        // "lookup Object.Member" and "Object.Member kind args"
    int created = 0;     // application objects made
    int alive = 0;       // objects not yet released
    int slides = kSlidesPerFile;
};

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
class Recorder final : public IDispatch {
public:
    Recorder(std::string role, Script& script) : role_(std::move(role)), script_(script) {
        ++script_.alive;
    }

    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (riid != IID_IDispatch && riid != IID_IUnknown) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override {
        if (--references_ > 0)
            return references_;
        --script_.alive;
        delete this;
        return 0;
    }

    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        const std::string name = to_utf8(names[0]);
        script_.events.push_back("lookup " + role_ + "." + name);
        if (count != 1 || name == script_.unknown)
            return DISP_E_UNKNOWNNAME;
        members_.push_back(name);
        ids[0] = static_cast<DISPID>(members_.size());
        return S_OK;
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT*) override {
        const std::string& member = members_.at(id - 1);
        std::string event = role_ + "." + member + " " + describe_kind(flags, *params);
        for (UINT i = params->cArgs; i-- > 0;)
            event += " " + describe(params->rgvarg[i]);
        script_.events.push_back(event);
        if (member == script_.fail_at) {
            excep->bstrSource = SysAllocString(u"Fake");
            excep->bstrDescription = SysAllocString(u"b.pptx: not a presentation package");
            return DISP_E_EXCEPTION;
        }
        if (member == "InsertFromFile")
            script_.slides += kSlidesPerFile;
        if (result == nullptr)
            return S_OK;
        if (member == "Presentations" || member == "Open" || member == "Slides") {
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
    ~Recorder() = default;

    std::string role_;
    Script& script_;
    ULONG references_ = 1;
    Lines members_;
};

// The conversation the merger must hold, step for step, for the given files.
Lines conversation(const Lines& files, const std::string& output) {
    Lines steps;
    const auto call = [&](const std::string& object, const std::string& member,
                          const std::string& how) {
        steps.push_back("lookup " + object + "." + member);
        steps.push_back(object + "." + member + " " + how);
    };
    call("App", "Visible", "put VT_BOOL:-1");
    call("App", "Presentations", "get");
    call("Presentations", "Open", "method VT_BSTR:" + files[0]);
    call("Pres", "SaveAs", "method VT_BYREF|VT_BSTR:" + output);
    for (std::size_t i = 1; i < files.size(); ++i) {
        call("Pres", "Slides", "get");
        call("Slides", "Count", "get");
        call("Pres", "Slides", "get");
        call("Slides", "InsertFromFile",
             "method VT_BSTR:" + files[i] + " VT_I4:" + std::to_string(kSlidesPerFile * i));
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
        hapchigi::com::register_class(u"PowerPoint.Application", kFakeClsid, [this] {
            ++script_.created;
            return static_cast<IUnknown*>(new Recorder("App", script_));
        });
    }
    void TearDown() override { hapchigi::com::reset(); }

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
        EXPECT_EQ(error.Message, UnicodeString("b.pptx: not a presentation package"));
        EXPECT_EQ(error.Source, UnicodeString("Fake"));
    }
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
    EXPECT_EQ(script_.events.back(), "lookup Pres.SaveAs");
    EXPECT_EQ(script_.alive, 0);
}

// Spellings of the output path relative to a folder holding a.pptx, a link to it, and sub/.
class OutputNamingAnInput : public Merger, public ::testing::WithParamInterface<const char*> {};

TEST_P(OutputNamingAnInput, is_refused_before_the_server_starts) {
    hapchigi::testing::ScratchDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::ofstream(dir / "a.pptx") << "input";
    std::filesystem::create_symlink(dir / "a.pptx", dir / "link.pptx");
    std::string output = GetParam();
    if (output.starts_with("DIR"))
        output.replace(0, 3, dir.path().string());
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir / "sub");
    const bool merged = merge({(dir / "b.pptx").string(), (dir / "a.pptx").string()}, output);
    std::filesystem::current_path(cwd);

    EXPECT_FALSE(merged);
    EXPECT_EQ(script_.created, 0);
    ASSERT_EQ(boxes_.boxes().size(), 1u);
    EXPECT_NE(boxes_.boxes()[0].text.Pos(u"저장할 파일이"), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "a.pptx"), 5u);
}

INSTANTIATE_TEST_SUITE_P(Spellings, OutputNamingAnInput,
                         ::testing::Values("DIR/a.pptx", "../a.pptx", "DIR/sub/../a.pptx",
                                           "../link.pptx", "DIR//./a.pptx"));

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The merge command as the user drives it: a real form on the offscreen platform.
class MergeCommand : public Merger {
protected:
    void SetUp() override {
        Application->Initialize();
        Merger::SetUp();
        form_ = std::make_unique<TForm1>(nullptr);
        form_->AfterConstruction();
        form_->Show();
    }

    void fill(const Lines& files, const std::string& output) {
        for (const auto& file : files)
            form_->ListBox1->Items->Add(UnicodeString(file));
        form_->Edit1->Text = UnicodeString(output);
    }
    // As a drag from a file manager arrives: it enters over the list, then is released.
    void drop(const std::vector<std::filesystem::path>& files) {
        QList<QUrl> urls;
        for (const auto& file : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
        QMimeData data;
        data.setUrls(urls);
        QWidget* list = form_->ListBox1->widget();
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(list, &enter);
        QDropEvent release(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list, &release);
    }
    void click() { QTest::mouseClick(form_->Button1->widget(), Qt::LeftButton); }

    Lines list() const {
        Lines entries;
        for (int i = 0; i < form_->ListBox1->Items->Count; ++i)
            entries.push_back(form_->ListBox1->Items->Strings[i].utf8());
        return entries;
    }
    std::string path() const { return UnicodeString(form_->Edit1->Text).utf8(); }
    Lines box_texts() const {
        Lines texts;
        for (const auto& box : boxes_.boxes())
            texts.push_back(box.text.utf8());
        return texts;
    }

    std::unique_ptr<TForm1> form_;
};

TEST_F(MergeCommand, a_completed_merge_is_reported_and_empties_the_window) {
    fill({"/d/a.pptx", "/d/b.pptx"}, "/d/out.pptx");
    click();
    EXPECT_EQ(script_.events, conversation({"/d/a.pptx", "/d/b.pptx"}, "/d/out.pptx"));
    EXPECT_EQ(box_texts(), Lines{"합치기 완료~~"});
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(path(), "");
}

TEST_F(MergeCommand, an_empty_output_path_is_passed_on_unchanged) {
    fill({"/d/a.pptx"}, "");
    click();
    EXPECT_EQ(script_.events, conversation({"/d/a.pptx"}, ""));
}

TEST_F(MergeCommand, an_empty_list_is_refused_with_the_prompt) {
    fill({}, "/d/out.pptx");
    click();
    EXPECT_EQ(box_texts(), Lines{"합칠 파워포인트파일들을 끌어다 놓으세여"});
    EXPECT_EQ(script_.created, 0);
    EXPECT_EQ(path(), "/d/out.pptx");
}

// Each case: the command stops with one box, and the window keeps the list and the path
// so that the user can try again.
struct StopCase {
    const char* what;
    std::function<void(Script&)> arrange;
    Lines files;
    std::string message;
    hapchigi::vcl::BoxIcon icon;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.what;
}

class MergeCommandStops : public MergeCommand, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MergeCommandStops, keeps_the_list_and_the_path_and_reports_no_completion) {
    const auto& c = GetParam();
    c.arrange(script_);
    fill(c.files, "/d/out.pptx");
    click();
    ASSERT_EQ(boxes_.boxes().size(), 1u) << testing::PrintToString(box_texts());
    EXPECT_EQ(box_texts()[0], c.message);
    EXPECT_EQ(boxes_.boxes()[0].icon, c.icon);
    EXPECT_EQ(list(), c.files);
    EXPECT_EQ(path(), "/d/out.pptx");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCommandStops,
    ::testing::Values(StopCase{"server_not_registered",
                               [](Script&) { hapchigi::com::unregister_class(kFakeClsid); },
                               {"/d/a.pptx", "/d/b.pptx"},
                               "에러발생...아마도 오피스가 안깔려있는거 같아여...",
                               hapchigi::vcl::BoxIcon::information},
                      StopCase{"failure_in_the_middle",
                               [](Script& s) { s.fail_at = "InsertFromFile"; },
                               {"/d/x.pptx", "/d/b.pptx"},
                               "b.pptx: not a presentation package",
                               hapchigi::vcl::BoxIcon::error},
                      StopCase{"unknown_member",
                               [](Script& s) { s.unknown = "Quit"; },
                               {"/d/x.pptx", "/d/b.pptx"},
                               "Method 'Quit' not supported by automation object",
                               hapchigi::vcl::BoxIcon::error}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MergeCommand, output_naming_an_input_is_refused_before_anything_starts) {
    hapchigi::testing::ScratchDir dir;
    std::ofstream(dir / "a.pptx") << "input";
    const Lines files{(dir / "b.pptx").string(), (dir / "a.pptx").string()};
    fill(files, (dir / "a.pptx").string());
    click();
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_NE(box_texts()[0].find("다른 이름으로"), std::string::npos);
    EXPECT_EQ(script_.created, 0);
    EXPECT_EQ(list(), files);
    EXPECT_EQ(std::filesystem::file_size(dir / "a.pptx"), 5u);
}

TEST_F(MergeCommand, three_dropped_decks_end_up_in_list_order_on_the_desktop) {
    hapchigi::testing::ScratchDir home;
    std::filesystem::create_directory(home / "Desktop");
    const ScopedEnv home_here("HOME", home.path().c_str());
    const ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
    hapchigi::com::reset();
    CoInitialize(nullptr);
    hapchigi::automation::register_server();
    using hapchigi::testing::DeckSpec;
    hapchigi::testing::write_deck(home / "c.pptx",
                                  DeckSpec{.slides = {{.text = "C1"}, {.text = "C2"}}});
    hapchigi::testing::write_deck(home / "a.pptx", DeckSpec{.slides = {{.text = "A1"}}});
    hapchigi::testing::write_deck(
        home / "b.pptx", DeckSpec{.slides = {{.text = "B1"}, {.text = "B2"}, {.text = "B3"}}});

    drop({home / "c.pptx", home / "notes.txt"});
    drop({home / "a.pptx", home / "b.pptx"});
    ASSERT_EQ(list().size(), 3u);
    const auto output = home / "Desktop" / "합친파일.pptx";
    EXPECT_EQ(path(), output.string());
    click();

    EXPECT_EQ(box_texts(), Lines{"합치기 완료~~"});
    EXPECT_EQ(hapchigi::testing::PackageProbe(output).slide_texts,
              (Lines{"C1", "C2", "A1", "B1", "B2", "B3"}));
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(path(), "");
}

} // namespace

// A real Qt application for the forms, ended before the program's statics are: the
// toolkit then never owns one.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
