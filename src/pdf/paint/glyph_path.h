// Glyphs as the paths that the devices fill, stroke and clip with.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "pdf/fonts/font.h"
#include "pdf/paint/path.h"

namespace vexa::pdf {

class PdfDocument;

// A page repeats few glyphs at few sizes, so each is flattened once and then only moved. One for each device.
class GlyphPathCache {
 public:
  // The glyph of a character code or CID under `em_to_output`. Its subpaths are implicitly closed. It is
  // empty, or fails, as glyph_outline() does. Each point costs a unit of work, beyond what flattening costs.
  Result<Path> load_glyph_outline(const PdfFont& font, std::uint16_t code, const Matrix& em_to_output,
                                  PdfDocument& document, WorkBudget& work);

 private:
  // An outline, and the linear part of its transform.
  using Key = std::pair<std::shared_ptr<const Outline>, std::array<double, 4>>;

  std::map<Key, Path> paths_;
  std::size_t cached_points_ = 0;
};

}  // namespace vexa::pdf
