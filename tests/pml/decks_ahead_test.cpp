#include "engine/pml/converted_inputs.h"
#include "engine/pml/decks_ahead.h"
#include "engine/pml/presentation.h"
#include "tests/support/deck_builder.h"
#include "tests/support/package_probe.h"
#include "tests/support/tools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hapchigi::testing {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Merges with the inputs opened ahead, as the command line does, every input looked at first
// for what must be converted; or each opened in its turn and looked at then. Returns the error
// text, if any.
std::optional<std::string> merge(const Paths& inputs, const std::filesystem::path& output,
                                 bool ahead) {
    std::optional<pml::ConvertedInputs> converted;
    if (ahead)
        converted.emplace(inputs);
    const auto* looked_at = converted ? &*converted : nullptr;
    pml::DecksAhead opened({inputs.begin() + 1, inputs.end()}, looked_at);
    try {
        auto presentation = pml::Presentation::open(inputs.front(), looked_at);
        for (std::size_t i = 1; i < inputs.size(); ++i)
            presentation.insert_from_file(
                inputs[i], presentation.slide_count(),
                {.converted = looked_at, .ahead = ahead ? &opened : nullptr});
        presentation.save_as(output);
    } catch (const pml::Error& error) {
        return error.what();
    }
    return std::nullopt;
}

class DecksAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            write_deck(
                dir / ("d" + std::to_string(i) + ".pptx"),
                {.slides = {{.text = "slide " + std::to_string(i), .picture = picture_bytes(i)}},
                 .accent = i == 1 ? "FF0000" : "4472C4"});
        std::ofstream(dir / "broken.pptx") << "not a zip at all";
    }
    ScratchDir dir;
};

TEST_F(DecksAheadTest, a_merge_writes_what_it_writes_without_them) {
    Paths inputs{dir / "d0.pptx", dir / "d1.pptx", dir / "d2.pptx", dir / "d1.pptx"};
    ASSERT_EQ(merge(inputs, dir / "plain.pptx", false), std::nullopt);
    ASSERT_EQ(merge(inputs, dir / "ahead.pptx", true), std::nullopt);
    auto plain = package_contents(dir / "plain.pptx");
    auto ahead = package_contents(dir / "ahead.pptx");
    plain.erase("docProps/core.xml");
    ahead.erase("docProps/core.xml");
    EXPECT_EQ(plain, ahead);
}

// An input that cannot be opened fails in its turn, with the error it has when opened then,
// and not before an earlier input's own failure.
TEST_F(DecksAheadTest, a_bad_input_fails_in_its_turn_as_it_would_without_them) {
    for (const auto& inputs :
         {Paths{dir / "d0.pptx", dir / "d1.pptx", dir / "broken.pptx", dir / "missing.pptx"},
          Paths{dir / "d0.pptx", dir / "missing.pptx", dir / "broken.pptx"}}) {
        auto plain = merge(inputs, dir / "plain.pptx", false);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(merge(inputs, dir / "ahead.pptx", true), plain);
        EXPECT_FALSE(std::filesystem::exists(dir / "ahead.pptx"));
    }
}

// A pipe is read whole when it is opened: one that nobody closes must not keep a merge that
// fails earlier from ending.
TEST_F(DecksAheadTest, a_pipe_is_left_to_its_turn) {
    auto pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC); // held open, never written
    ASSERT_GE(writer, 0);
    std::promise<std::optional<std::string>> ended;
    auto result = ended.get_future();
    std::thread merging([&] {
        ended.set_value(
            merge({dir / "d0.pptx", dir / "broken.pptx", pipe}, dir / "out.pptx", true));
    });
    bool in_time = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    ::close(writer); // lets a merge stuck reading the pipe end, should it be
    merging.join();
    ASSERT_TRUE(in_time) << "the merge waited for the pipe";
    auto error = result.get();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("broken.pptx"), std::string::npos) << *error;
}

TEST_F(DecksAheadTest, a_file_out_of_turn_is_opened_as_usual) {
    pml::DecksAhead opened({dir / "d1.pptx", dir / "d2.pptx"}, nullptr);
    auto presentation = pml::Presentation::open(dir / "d0.pptx");
    presentation.insert_from_file(dir / "d2.pptx", 1, {.ahead = &opened});
    presentation.insert_from_file(dir / "d1.pptx", 1, {.ahead = &opened});
    presentation.insert_from_file(dir / "d2.pptx", 3, {.ahead = &opened});
    EXPECT_EQ(presentation.slide_count(), 4u);
}

} // namespace
} // namespace hapchigi::testing
