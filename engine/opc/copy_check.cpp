#include "engine/opc/copy_check.h"

#include "engine/opc/inflate.h"
#include "engine/opc/messages.h"
#include "engine/opc/source_package.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <new>

namespace hapchigi::opc {
namespace {

constexpr std::int32_t stored = 0;
constexpr std::int32_t deflated = 8;
constexpr std::size_t inflate_block = 256 << 10;
constexpr std::uint64_t whole_part_limit = 16 << 20;

} // namespace

struct CopyCheck::Inflater {
    z_stream stream{};
    std::vector<char> out;
    bool ended = false;
    // Most parts are small: a block no larger than the part keeps a merge of many from
    // clearing a large buffer for each.
    explicit Inflater(std::uint64_t size)
        : out(static_cast<std::size_t>(std::min<std::uint64_t>(size + 1, inflate_block))) {
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
};

CopyCheck::CopyCheck(const Entry& entry, bool xml, const References* references,
                     XmlListener* listener)
    : entry_(entry) {
    if (entry.method != stored && entry.method != deflated)
        fault_ = translate("it is compressed with a method office suites do not read (%1$s)",
                           {std::to_string(entry.method)});
    if (xml)
        xml_ = std::make_unique<XmlSoundness>(references, listener);
}

CopyCheck::~CopyCheck() = default;

// The CRC is libdeflate's: several times faster than zlib's, so checking a large picture
// costs little beside copying it.
void CopyCheck::take(std::string_view bytes, bool last) {
    crc_ = static_cast<std::uint32_t>(libdeflate_crc32(crc_, bytes.data(), bytes.size()));
    size_ += bytes.size();
    if (xml_)
        xml_->feed(bytes, last);
}

void CopyCheck::feed(std::string_view compressed) {
    if (fault_)
        return;
    if (entry_.method == stored) {
        take(compressed);
        return;
    }
    if (!inflater_) {
        // Most parts come in one block: inflated whole, at a fraction of a stream's cost.
        if (compressed.size() == entry_.compressed_size && entry_.size <= whole_part_limit) {
            auto bytes = inflate_whole(compressed, entry_.size);
            if (!bytes) {
                fault_ = translate("its compressed data is damaged, or unpacks to another size "
                                   "than its header says");
                return;
            }
            take(*bytes, true);
            inflated_whole_ = true;
            return;
        }
        inflater_ = std::make_unique<Inflater>(entry_.size);
    }
    auto& stream = inflater_->stream;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    if (inflater_->ended)
        return;
    // Also goes on while the output block came back full: zlib may hold more to give.
    do {
        stream.next_out = reinterpret_cast<Bytef*>(inflater_->out.data());
        stream.avail_out = static_cast<uInt>(inflater_->out.size());
        auto status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            fault_ = translate("its compressed data is damaged");
            return;
        }
        take({inflater_->out.data(), inflater_->out.size() - stream.avail_out});
        if (size_ > entry_.size || status == Z_BUF_ERROR)
            return;
        if (status == Z_STREAM_END) {
            inflater_->ended = true;
            return;
        }
    } while (stream.avail_in > 0 || stream.avail_out == 0);
}

std::optional<std::string> CopyCheck::finish() {
    if (fault_)
        return fault_;
    bool ended = entry_.method == stored || inflated_whole_ || (inflater_ && inflater_->ended);
    if (!ended || size_ != entry_.size)
        return translate("it unpacks to another size than its header says");
    if (crc_ != entry_.crc)
        return translate("its CRC does not match its data");
    if (xml_)
        return xml_->finish();
    return std::nullopt;
}

} // namespace hapchigi::opc
