#pragma once

#include "pdf/paint/operators.h"
#include "pdf/svg/svg_output.h"

namespace vexa::pdf {

// The current path, in two forms.
struct SvgPath {
  std::string data;  // In page space and with its curves, for filling and clipping.
  Path flattened;    // In pixels, for the stroker.

  // The segment is in page space; `page_to_pixels` only scales.
  Status append(const PathSegment& segment, const Matrix& page_to_pixels, SvgOutput& output);
  Status close();
};

}  // namespace vexa::pdf
