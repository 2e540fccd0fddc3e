// Takes trained-data files apart and puts them together.
#pragma once

#include <vector>

#include "base/bytes.h"

namespace vexa::test {

// An empty component is absent.
struct TrainedData {
  // Positions in the table of offsets, so the numbers are part of the file format.
  enum Component {
    config = 0,
    lstm = 17,
    lstm_punctuation = 18,
    lstm_words = 19,
    lstm_numbers = 20,
    count = 24
  };

  std::vector<Bytes> components = std::vector<Bytes>(count);

  // From a well-formed little-endian file.
  static TrainedData parse(ByteView file) {
    TrainedData data;
    // Goes from the last entry to the first: a component ends where the next present one starts,
    // so `file` is cut at each offset once its tail is taken. This needs components stored in the
    // order of the table.
    for (std::size_t i = load_le<std::uint32_t>(file.data()); i-- > 0;) {
      const auto offset = load_le<std::int64_t>(&file[4 + 8 * i]);
      if (offset < 0) continue;
      data.components.at(i) = to_bytes(file.subspan(offset));
      file = file.first(offset);
    }
    return data;
  }

  Bytes file(bool big_endian = false) const {
    Bytes bytes;
    (big_endian ? append_be<std::uint32_t> : append_le<std::uint32_t>)(bytes, components.size());
    // Data starts after the count and the table: 4 + 8 * 24 = 196 bytes. Absent components get -1
    // and do not advance the offset.
    std::int64_t offset = 4 + 8 * components.size();
    for (const Bytes& component : components) {
      (big_endian ? append_be<std::int64_t> : append_le<std::int64_t>)(bytes,
                                                                       component.empty() ? -1 : offset);
      offset += component.size();
    }
    for (const Bytes& component : components) append(bytes, component);
    return bytes;
  }
};

}  // namespace vexa::test
