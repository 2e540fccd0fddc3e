// JBIG2 segments. The page's size is taken from where a first segment of page information has it.

#include "codecs/jbig2/decoder.h"
#include "harness.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  constexpr std::size_t size_offset = 11;
  if (input.size() < size_offset + 8) return;
  const auto width = load_be<std::uint32_t>(&input[size_offset]);
  const auto height = load_be<std::uint32_t>(&input[size_offset + 4]);
  if (!codecs::decode_jbig2(input, {}, width, height, byte_limit, stop)) {
    const std::size_t middle = input.size() / 2;
    ignore(codecs::decode_jbig2(input.first(middle), input.subspan(middle), width, height, byte_limit, stop));
  }
}

}  // namespace vexa::fuzz
