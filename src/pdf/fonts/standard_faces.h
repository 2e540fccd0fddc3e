// The metrics and outlines of the standard 14 fonts (ISO 32000-1, 9.6.2.2).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "base/geometry.h"
#include "pdf/fonts/encoding.h"
#include "pdf/fonts/font.h"

namespace vexa::pdf {

struct StandardGlyph {
  std::string_view name;
  std::uint16_t width = 0;
};

struct StandardFace {
  std::string_view name;
  std::span<const StandardGlyph> glyphs;  // Sorted by name. A glyph's position is its index.
  ByteView outlines;
  const CodeNames* encoding = nullptr;  // The built-in one.
  std::uint16_t filler_width = 0;       // For codes without a glyph.
  double descent = 0;
  double ascent = 0;

  bool is_latin() const { return encoding == &standard_encoding; }
};

// Null unless `name` is exactly one of the fourteen.
const StandardFace* find_standard_face(std::string_view name);

// Also finds glyphs that go by another name for the same character, such as "uni00E9".
BuiltinProgram builtin_program(const StandardFace& face, const CodeNames& names);

// Sets the font's standard widths, descent and ascent.
void apply_standard_metrics(PdfFont& font, const BuiltinProgram& program);

// In em units. `glyph` is an index of the face.
Outline standard_glyph_outline(const StandardFace& face, std::uint16_t glyph);

}  // namespace vexa::pdf
