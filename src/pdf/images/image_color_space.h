#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pdf/images/icc_transform.h"
#include "pdf/images/pixel.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// A device space, an RGB profile, or a palette over a device space.
struct ImageColorSpace {
  std::size_t samples_per_pixel = 1;  // 1, 3 or 4.
  std::vector<Pixel> palette;
  std::optional<IccTransform> icc;

  bool is_indexed() const { return !palette.empty(); }
};

// Names are looked up in `resources`, a /ColorSpace resource value, if there is one.
Result<ImageColorSpace> load_image_color_space(PdfDocument& document, const PdfObject& value,
                                               const PdfObject* resources, std::uint64_t byte_budget);

}  // namespace vexa::pdf
