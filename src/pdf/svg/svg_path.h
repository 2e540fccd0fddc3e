#pragma once

#include "pdf/paint/operators.h"
#include "pdf/svg/svg_output.h"

namespace vexa::pdf {

// The current path, in two forms.
struct SvgPath {
  std::string data;  // With its curves, for filling and clipping.
  Path flattened;    // For the stroker.

  // Both forms are in page space, as the segment is, so neither depends on the density of the picture.
  Status append(const PathSegment& segment, SvgOutput& output);
  Status close();
};

}  // namespace vexa::pdf
