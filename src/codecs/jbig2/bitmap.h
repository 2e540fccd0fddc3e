#pragma once

#include <memory>

#include "base/bytes.h"
#include "codecs/jbig2/budget.h"

namespace vexa::codecs::jbig2 {

// Packed rows in which 1 is black. Both sides are between 1 and 2^31 - 1.
struct Jbig2Bitmap {
  std::int64_t width = 0;
  std::int64_t height = 0;
  Bytes data;

  std::size_t stride() const { return static_cast<std::size_t>(width + 7) / 8; }
  std::uint8_t* row(std::int64_t y) { return &data[y * stride()]; }

  // Empty outside the bitmap.
  ByteView row_or_none(std::int64_t y) const {
    return y < 0 || y >= height ? ByteView{} : ByteView(data).subspan(y * stride(), stride());
  }

  // 0 outside the bitmap.
  unsigned pixel(std::int64_t x, std::int64_t y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return 0;
    return data[y * stride() + (x >> 3)] >> (7 - (x & 7)) & 1;
  }
};

// Dictionaries and regions share symbols.
using SymbolList = std::vector<std::shared_ptr<const Jbig2Bitmap>>;

struct Size {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

struct Offset {
  std::int64_t x = 0;
  std::int64_t y = 0;

  bool operator==(const Offset&) const = default;
};

// T.88, 7.4.1.5. The other codes, AND, XNOR and REPLACE, are refused.
enum class Combination : unsigned { bit_or = 0, bit_xor = 2 };

Result<Jbig2Bitmap> new_bitmap(Size size, bool fill, Jbig2Budget& budget);

// From T.6 data, which needs no end-of-block code.
Result<Jbig2Bitmap> decode_mmr_bitmap(ByteView data, Size size, Jbig2Budget& budget);

// From T.6 data that has the end-of-block code. Moves `data` past it.
Result<Jbig2Bitmap> decode_terminated_mmr_bitmap(ByteView& data, Size size, Jbig2Budget& budget);

// Draws `source` with its top left pixel at `at`, clipped to `target`.
Status compose_bitmap(Jbig2Bitmap& target, const Jbig2Bitmap& source, Offset at, Combination combination,
                      Jbig2Budget& budget);

// ORs `width` columns of `source`, from `first_column` on, likewise. The caller pays for the work.
void draw_columns(Jbig2Bitmap& target, const Jbig2Bitmap& source, std::int64_t first_column,
                  std::int64_t width, Offset at);

}  // namespace vexa::codecs::jbig2
