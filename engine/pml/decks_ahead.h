#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace hapchigi::pml {

class ConvertedInputs;
class SourceDeck;

// Opens the inputs of a merge ahead of their turn, in order, on a thread of its own, so that
// reading and checking the next file overlaps with inserting the one before: a merge of many
// small decks spends much of its time opening them. Only a couple wait open at
// a time, so a merge of thousands of files holds no more of them.
class DecksAhead {
public:
    // `converted` must outlive this.
    DecksAhead(std::vector<std::filesystem::path> files, const ConvertedInputs* converted);
    DecksAhead(const DecksAhead&) = delete;
    DecksAhead& operator=(const DecksAhead&) = delete;
    ~DecksAhead();

    // The deck of the next file in the list, as open_deck() opens it, its outline read and its
    // slides scanned (see SourceDeck::read_ahead), or the error open_deck() threw; none when
    // `file` is not the next file, or is a pipe, which the caller then opens itself.
    std::unique_ptr<SourceDeck> take(const std::filesystem::path& file);
    // A deck from take() whose insertion is done, to be freed on the thread that opened it:
    // freed elsewhere, each of its many small blocks would take that thread's allocator lock
    // while it allocates for the next file.
    void give_back(std::unique_ptr<SourceDeck> deck);

private:
    struct Opened {
        std::unique_ptr<SourceDeck> deck;
        std::exception_ptr failure;
    };
    void run();

    std::vector<std::filesystem::path> files_;
    const ConvertedInputs* converted_;
    std::size_t next_ = 0; // the file take() hands out next
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Opened> opened_;
    std::vector<std::unique_ptr<SourceDeck>> given_back_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace hapchigi::pml
