// A byte that picks the output limit, then raw DEFLATE data. The limit must hold exactly, and both entry
// points must agree on where the stream ends.

#include <cstdio>
#include <cstdlib>

#include "codecs/inflate.h"
#include "harness.h"

namespace vexa::fuzz {
namespace {

// Ends the process when a property of the inflater does not hold. The target first inflates under
// a limit picked by the input, then repeats the work with other limits and compares the outcomes.
// A stop by the deadline can interrupt any of these calls, so it is accepted wherever a failure
// would otherwise count.
void expect(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "Inflater broken: %s\n", what);
  std::abort();
}

bool stopped(const Error& error) { return error.message == "deadline"; }

}  // namespace

void fuzz_one(ByteView input, const StopTest& stop) {
  // Steps of 4 KiB from 0 to 1,044,480 bytes, below `byte_limit`, so the second attempt has more
  // room.
  const std::uint64_t limit = std::uint64_t{take_byte(input)} << 12;
  const Result<codecs::Inflated> inflated = codecs::inflate_raw(input, limit, stop);
  if (!inflated) {
    // Malformed data is no finding; a refusal over the limit is checked further.
    if (stopped(inflated.error()) || inflated.error().message != codecs::inflate_limit_message) return;
    const Result<codecs::Inflated> unlimited = codecs::inflate_raw(input, byte_limit, stop);
    expect(!unlimited || unlimited->bytes.size() > limit, "the limit refused a stream within it");
    return;
  }
  expect(inflated->bytes.size() <= limit && inflated->consumed <= input.size(), "output beyond its bounds");
  const Result<std::size_t> length = codecs::raw_deflate_length(input, stop);
  expect(length ? *length == inflated->consumed : stopped(length.error()), "two stream lengths");
  // Without output, the size less one would wrap around to a huge limit.
  if (inflated->bytes.empty()) return;
  const Result<codecs::Inflated> short_by_one = codecs::inflate_raw(input, inflated->bytes.size() - 1, stop);
  expect(!short_by_one && (short_by_one.error().message == codecs::inflate_limit_message ||
                           stopped(short_by_one.error())),
         "a limit one byte short");
  // Announcing the exact size beforehand must not change the output.
  const Result<codecs::Inflated> sized =
      codecs::inflate_raw(input, inflated->bytes.size(), stop, inflated->bytes.size());
  expect(sized ? sized->bytes == inflated->bytes : stopped(sized.error()), "an expected size");
}

}  // namespace vexa::fuzz
