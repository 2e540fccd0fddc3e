#pragma once

#include <optional>

#include "pdf/raster/canvas.h"

namespace vexa::pdf {

// Glyphs of fonts that cannot be drawn. They fail the page only if they would have been seen: many scans keep
// their recognised text under the picture, in a font that is not embedded.
class UndrawnGlyphs {
 public:
  // Notes a glyph that belongs on the page itself, not on a group's layer.
  Status add(const RasterCanvas& canvas, const Matrix& em_to_pixels, const Error& reason);

  // Forgets the glyphs if the image just drawn on the page, whose pixels are all opaque, hides every one of
  // them.
  Status cover(RasterCanvas& canvas, const Matrix& unit_square_to_pixels);

  // Fails for the first glyph that is not hidden.
  Status check_all_hidden() const;

 private:
  std::optional<Error> reason_;
  PixelBox box_;
};

}  // namespace vexa::pdf
