#include "engine/pml/decks_ahead.h"

#include "engine/files/spooled_input.h"
#include "engine/pml/converted_inputs.h"
#include "engine/pml/input_file.h"
#include "engine/pml/source_deck.h"

namespace hapchigi::pml {
namespace {

// One to insert next and one being opened keep both threads busy.
constexpr std::size_t most_waiting = 2;

} // namespace

DecksAhead::DecksAhead(std::vector<std::filesystem::path> files, const ConvertedInputs* converted)
    : files_(std::move(files)), converted_(converted), thread_([this] { run(); }) {}

DecksAhead::~DecksAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DecksAhead::run() {
    for (const auto& file : files_) {
        std::vector<std::unique_ptr<SourceDeck>> spent;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || opened_.size() < most_waiting; });
            if (stopping_)
                return;
            spent.swap(given_back_);
        }
        spent.clear();
        Opened opened;
        try {
            // A pipe is read to its end when it is opened: left to its turn, so that a merge
            // failing before then does not wait for whatever writes into it.
            if ((converted_ && converted_->inspected_package(file)) || !files::is_stream(file)) {
                opened.deck = open_deck(file, converted_);
                opened.deck->read_ahead(file);
            }
        } catch (...) {
            opened.failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            opened_.push_back(std::move(opened));
        }
        changed_.notify_all();
    }
}

std::unique_ptr<SourceDeck> DecksAhead::take(const std::filesystem::path& file) {
    if (next_ == files_.size() || files_[next_] != file)
        return nullptr;
    ++next_;
    Opened opened;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !opened_.empty(); });
        opened = std::move(opened_.front());
        opened_.pop_front();
    }
    changed_.notify_all();
    // Opened: the thread ahead is done with its name, which thousands of inputs would
    // otherwise hold to the end of the save.
    files_[next_ - 1] = std::filesystem::path();
    if (opened.failure)
        std::rethrow_exception(opened.failure);
    return std::move(opened.deck);
}

void DecksAhead::give_back(std::unique_ptr<SourceDeck> deck) {
    std::lock_guard lock(mutex_);
    given_back_.push_back(std::move(deck));
}

} // namespace hapchigi::pml
