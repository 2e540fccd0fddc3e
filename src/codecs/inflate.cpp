/*
 * Inflates bare DEFLATE data with zlib in bounded steps, testing between them whether to stop. A
 * run borrows the thread's idle stream and scratch buffer and gives them back when it is
 * destroyed, and it must be started before its first step. Output is written straight into spare
 * capacity while there is some, and otherwise goes through the scratch buffer, so that the limit
 * is tested before the result grows. The length-only variant takes the same steps and drops the
 * bytes.
 */
#include "codecs/inflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "base/arithmetic.h"
#include "base/utf8.h"

namespace vexa::codecs {
namespace {

// The most that is read, and written, between two stop tests.
constexpr std::size_t step_size = 256 << 10;

std::string_view describe_failure(const char* library_text) {
  constexpr std::pair<std::string_view, std::string_view> messages[] = {
      {"invalid block type", "invalid deflate block type"},
      {"invalid stored block lengths", "corrupt deflate block length"},
      {"too many length or distance symbols", "invalid deflate literal code count"},
      {"invalid code lengths set", "invalid deflate Huffman tree"},
      {"invalid bit length repeat", "invalid deflate repeat"},
      {"invalid literal/lengths set", "invalid deflate Huffman tree"},
      {"invalid distances set", "invalid deflate Huffman tree"},
      {"invalid code -- missing end-of-block", "invalid deflate code length table"},
      {"invalid literal/length code", "invalid deflate length code"},
      {"invalid distance code", "invalid deflate distance code"},
      {"invalid distance too far back", "invalid deflate distance"},
  };
  // The text is tested before it is passed on, since one that the table does not list is returned
  // as it is.
  if (library_text == nullptr || !is_valid_utf8(library_text)) return "invalid compressed data";
  for (const auto& [theirs, ours] : messages) {
    if (theirs == library_text) return ours;
  }
  return library_text;
}

// A zlib stream and a scratch buffer, which a thread keeps from one run to the next.
struct InflateCache {
  // zlib's internal state points back to its stream, so the stream must keep its address. It is
  // therefore not copied, and is handed around by pointer.
  InflateCache() = default;
  InflateCache(const InflateCache&) = delete;
  InflateCache& operator=(const InflateCache&) = delete;
  ~InflateCache() { inflateEnd(&stream); }

  z_stream stream{};
  std::array<std::uint8_t, 64 << 10> chunk{};
};

thread_local std::unique_ptr<InflateCache> idle_cache;

class InflateRun {
 public:
  // Taking the cache leaves the thread's pointer null, so a second run that overlaps this one on
  // the same thread makes its own. The one destroyed last leaves its cache behind.
  InflateRun(ByteView input, const StopTest& stop)
      : input_(input), pacer_(stop), cache_(std::move(idle_cache)) {}
  InflateRun(const InflateRun&) = delete;
  InflateRun& operator=(const InflateRun&) = delete;
  ~InflateRun() { idle_cache = std::move(cache_); }

  Status start() {
    // A reset keeps zlib's allocated memory and the raw format chosen below. It fails for a stream
    // whose set-up had failed, which is then replaced.
    if (cache_ && inflateReset(&cache_->stream) == Z_OK) return {};
    cache_ = std::make_unique<InflateCache>();
    // Negative window bits select raw data, with no header or checksum.
    if (inflateInit2(&cache_->stream, -MAX_WBITS) != Z_OK) return fail("cannot start the inflater");
    return {};
  }

  // Returns the filled part of `room`, which must not be empty. Bytes that precede damage are delivered
  // before the next step reports it, so that passing the limit counts first.
  Result<ByteView> step(MutableByteView room) {
    z_stream& stream = cache_->stream;
    // The cap also keeps the count within zlib's 32-bit `avail_in`, however large the input is.
    const std::size_t offered = std::min(input_.size() - consumed_, step_size);
    stream.next_in = input_.data() + consumed_;
    stream.avail_in = static_cast<uInt>(offered);
    stream.next_out = room.data();
    stream.avail_out = static_cast<uInt>(room.size());
    const int outcome = inflate(&stream, Z_NO_FLUSH);
    const std::size_t read = offered - stream.avail_in;
    const std::size_t written = room.size() - stream.avail_out;
    consumed_ += read;
    ended_ = outcome == Z_STREAM_END;
    // Damage is reported only by a step that wrote nothing, as zlib repeats the error when called
    // again. Z_BUF_ERROR merely means no progress. Reading without writing is normal, for instance
    // within a block's header, but doing neither means that the input has run out.
    if (!ended_ && written == 0) {
      if (outcome != Z_OK && outcome != Z_BUF_ERROR) return fail(describe_failure(stream.msg));
      if (read == 0) return fail("unexpected end of file");
    }
    TRY(pacer_.advance(read + written));
    return ByteView(room.first(written));
  }

  MutableByteView chunk() { return cache_->chunk; }
  bool ended() const { return ended_; }
  std::size_t consumed() const { return consumed_; }

 private:
  ByteView input_;
  StopPacer pacer_;
  std::unique_ptr<InflateCache> cache_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
};

Status step_in_place(InflateRun& run, Bytes& output) {
  const std::size_t size = output.size();
  // Stays within the capacity, so nothing is moved. The second resize cuts off what the step did
  // not fill.
  output.resize(std::min(output.capacity(), size + step_size));
  output.resize(size + TRY(run.step(MutableByteView(output).subspan(size))).size());
  return {};
}

// A full buffer grows only once there proves to be more to hold.
Status step_and_grow(InflateRun& run, Bytes& output, std::uint64_t limit) {
  const std::uint64_t allowed = limit - output.size();
  // Room for one byte more than allowed shows whether the data goes past the limit. With the limit
  // reached, `allowed` is 0 and the room is 1: a stream that ends there passes, and one more byte
  // fails. Adding the 1 after the minimum avoids overflow for a huge limit.
  const ByteView bytes = TRY(run.step(run.chunk().first(std::min(run.chunk().size() - 1, allowed) + 1)));
  if (bytes.size() > allowed) return fail(inflate_limit_message);
  if (bytes.empty()) return {};
  // Doubling keeps the copying in proportion to the result: 100,000 bytes and 60,000 new ones
  // reserve 200,000, or the limit if that is less.
  output.reserve(std::min(std::max(2 * output.size(), output.size() + bytes.size()), limit));
  append(output, bytes);
  return {};
}

}  // namespace

Result<Inflated> inflate_raw(ByteView data, std::uint64_t limit, const StopTest& stop,
                             std::uint64_t expected_size) {
  constexpr std::uint64_t best_ratio = 1032;  // 258 bytes from two bits.
  InflateRun run(data, stop);
  TRY(run.start());
  Bytes output;
  // An overstated size costs little, as 10 bytes of input can reserve no more than 10,320.
  output.reserve(std::min({expected_size, limit, saturating_mul(data.size(), best_ratio)}));
  while (!run.ended()) {
    TRY(output.size() < output.capacity() ? step_in_place(run, output) : step_and_grow(run, output, limit));
  }
  return Inflated{std::move(output), run.consumed()};
}

Result<std::size_t> raw_deflate_length(ByteView data, const StopTest& stop) {
  InflateRun run(data, stop);
  TRY(run.start());
  while (!run.ended()) TRY(run.step(run.chunk()));
  return run.consumed();
}

}  // namespace vexa::codecs
