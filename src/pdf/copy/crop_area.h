#pragma once

namespace vexa::pdf {

// A part of a page as it is displayed, in points from its top-left corner. No value is negative, and a width
// or height of 0 reaches to the edge of the page.
struct CropArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

}  // namespace vexa::pdf
