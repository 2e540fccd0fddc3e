/*
 * Splits a row greedily into packets of at most 128 bytes: repeats of three or more equal bytes,
 * and literal stretches that stop where such a repeat starts.
 */
#include "codecs/packbits.h"

#include <algorithm>

namespace vexa::codecs {

void append_packbits(Bytes& output, ByteView row) {
  constexpr std::size_t longest_packet = 128;
  const auto run_starts_at = [&](std::size_t i) {
    return i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2];
  };
  while (!row.empty()) {
    const std::size_t longest = std::min(row.size(), longest_packet);
    std::size_t length = 1;
    if (run_starts_at(0)) {
      while (length < longest && row[length] == row[0]) ++length;
      // The count byte wraps modulo 256: a run of 3 gives 254, one of 128 gives 129.
      output.insert(output.end(), {static_cast<std::uint8_t>(1 - length), row[0]});
    } else {
      while (length < longest && !run_starts_at(length)) ++length;
      output.push_back(length - 1);
      append(output, row.first(length));
    }
    row = row.subspan(length);
  }
}

}  // namespace vexa::codecs
