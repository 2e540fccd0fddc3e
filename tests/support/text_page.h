// Pages of text to recognise, drawn by an independent renderer.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"

namespace vexa::test {

struct TextPage {
  std::vector<std::string> lines;  // As XML character data.
  int width = 1000;
  int font_size = 42;  // In pixels: 10 points at 300 dpi.
  int degrees = 0;     // How far the text is turned clockwise about the middle of the page.

  int height() const { return (static_cast<int>(lines.size()) + 2) * font_size * 5 / 4; }
};

// Black on white, as an RGB PNG file that declares no resolution.
Bytes draw_png(const TextPage& page);

}  // namespace vexa::test
