// Changing elements (T.4, 4.2.1.3.1): the pixels of a packed row that differ from the one before.
#pragma once

#include <algorithm>
#include <bit>

#include "base/bit_reader.h"
#include "codecs/fax/codes.h"

namespace vexa::codecs::fax {

// The list of a row's changes, found a word at a time as it is read, so that it takes no memory. They are to
// black and to white in turn; after the last, each further one is at `columns`. An empty row is white.
class ChangeList {
 public:
  ChangeList(ByteView row, std::int64_t columns) : row_(row), columns_(columns) {}

  std::int64_t next() {
    while (changes_ == 0) {
      if (end_ >= row_.size()) return columns_;
      const std::uint64_t pixels = load_window(row_, end_);
      changes_ = pixels ^ (pixels >> 1 | last_pixels_ << 63);
      last_pixels_ = pixels;
      end_ += 8;
    }
    const int width = std::bit_width(changes_);
    changes_ ^= std::uint64_t{1} << (width - 1);
    return std::min(static_cast<std::int64_t>(8 * end_) - width, columns_);
  }

 private:
  ByteView row_;
  std::int64_t columns_;
  std::size_t end_ = 0;  // Of the bytes looked at.
  std::uint64_t last_pixels_ = 0;
  std::uint64_t changes_ = 0;  // Those among `last_pixels_` that are yet to be given.
};

// Finds b1 and b2 on the reference row for an a0 that only moves forward.
class ReferenceRow {
 public:
  struct Changes {
    std::int64_t b1;
    std::int64_t b2;
  };

  ReferenceRow(ByteView row, std::int64_t columns) : list_(row, columns) {}

  // `a0` is below `columns`, and -1 at the start of a row.
  Changes find_reference_changes(std::int64_t a0, Color color) {
    while (first_ <= a0) {
      first_ = second_;
      second_ = third_;
      third_ = list_.next();
      color_at_a0_ = opposite(color_at_a0_);
    }
    return color == color_at_a0_ ? Changes{first_, second_} : Changes{second_, third_};
  }

 private:
  ChangeList list_;
  Color color_at_a0_ = white;

  // The next three changes after a0.
  std::int64_t first_ = list_.next();
  std::int64_t second_ = list_.next();
  std::int64_t third_ = list_.next();
};

}  // namespace vexa::codecs::fax
