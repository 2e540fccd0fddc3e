// Embedded TrueType programs (ISO 32000-1, 9.6.6.4).
#pragma once

#include <cstdint>
#include <memory>

#include "base/geometry.h"
#include "base/result.h"
#include "pdf/fonts/font_program.h"
#include "pdf/reader/pdf_budget.h"
#include "pdf/reader/stream_data.h"

namespace vexa::pdf {

// For a font that addresses its glyphs by index.
Result<std::shared_ptr<const TrueTypeFile>> load_truetype_file(StreamData data, PdfBudget& budget);

// Codes go through WinAnsiEncoding and the program's Unicode character map.
Result<TrueTypeProgram> load_win_ansi_truetype(StreamData data, PdfBudget& budget);

// Codes go straight through the program's Macintosh character map.
Result<TrueTypeProgram> load_symbolic_truetype(StreamData data, PdfBudget& budget);

// In em units. Each contour ends at its own first point.
Result<Outline> truetype_glyph_outline(const TrueTypeFile& file, std::uint16_t glyph, PdfBudget& budget);

}  // namespace vexa::pdf
