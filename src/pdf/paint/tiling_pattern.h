// Coloured tiling patterns (ISO 32000-1, 8.7.3) whose cell holds nothing but filled rectangles.
#pragma once

#include <vector>

#include "pdf/color/device_color.h"
#include "pdf/paint/path.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

struct TilingPattern {
  using Quad = std::array<Point, 4>;

  // One fill of the cell's content.
  struct Item {
    std::vector<Quad> quads;  // In pattern space.
    Rgb color{};
    FillRule rule = FillRule::non_zero;
  };

  std::vector<Item> items;
  Rect bbox;  // Normalised, and with an area.
  double x_step = 0;
  double y_step = 0;
  Matrix matrix;
  PoolReservation memory;
};

// Fails for any other kind of pattern or of content.
Result<TilingPattern> parse_tiling_pattern(PdfDocument& document, ObjectId id);

}  // namespace vexa::pdf
