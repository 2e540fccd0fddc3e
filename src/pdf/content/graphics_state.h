#pragma once

#include <cstdint>

#include "base/geometry.h"
#include "pdf/color/color_space.h"
#include "pdf/fonts/font.h"

namespace vexa::pdf {

// The fill or the stroke colour space.
struct SelectedSpace {
  enum class Kind { color, pattern, unsupported };

  Kind kind = Kind::color;
  ColorSpace space{DeviceSpace::gray};  // Of Kind::color.
};

// The part of the graphics state that the interpreter needs itself; the device keeps the rest.
struct GraphicsState {
  Matrix ctm;
  SelectedSpace fill_space;
  SelectedSpace stroke_space;
  Rgb8 fill_rgb{};
  bool color_locked = false;  // Inside a glyph that is a shape only (d1), and takes the colour of its text.

  SharedFont font;  // Null stands for Helvetica.
  double font_size = 12;
  double leading = 0;
  double text_rise = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scaling = 1;
  std::int32_t render_mode = 0;
};

}  // namespace vexa::pdf
