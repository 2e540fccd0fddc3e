/*
 * Serves the metrics and outlines of the fourteen standard faces from tables embedded in the
 * program. builtin_program turns an encoding's glyph names into indexes, which then lead to widths
 * in apply_standard_metrics and to packed curves in standard_glyph_outline. An index means
 * something only with the face it was made for, so the program keeps a pointer to that face. The
 * table of faces is static, which keeps such pointers valid.
 */
#include "pdf/fonts/standard_faces.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "base/embed.h"
#include "base/utf8.h"
#include "pdf/fonts/glyph_names.h"
#include "pdf/fonts/quadratic.h"

namespace vexa::pdf {
namespace {

#include "fonts/standard_widths.inc"

// An outline table begins with one offset for each glyph and one for its own end. A glyph is a run of
// opcodes, each followed by its points. Offsets have 32 bits and coordinates 16, little-endian.
enum class Opcode : std::uint8_t { move, line, cubic, quadratic };
// Coordinates are divided by this to reach em units, so 4096 becomes 0.5. Signed 16-bit values
// thus span from -4 to just under 4 em.
constexpr double units_per_em = 8192;

VEXA_EMBED(courier_outlines, VEXA_COURIER)
VEXA_EMBED(courier_bold_outlines, VEXA_COURIER_BOLD)
VEXA_EMBED(courier_oblique_outlines, VEXA_COURIER_OBLIQUE)
VEXA_EMBED(courier_boldoblique_outlines, VEXA_COURIER_BOLDOBLIQUE)
VEXA_EMBED(helvetica_outlines, VEXA_HELVETICA)
VEXA_EMBED(helvetica_bold_outlines, VEXA_HELVETICA_BOLD)
VEXA_EMBED(helvetica_oblique_outlines, VEXA_HELVETICA_OBLIQUE)
VEXA_EMBED(helvetica_boldoblique_outlines, VEXA_HELVETICA_BOLDOBLIQUE)
VEXA_EMBED(times_roman_outlines, VEXA_TIMES_ROMAN)
VEXA_EMBED(times_bold_outlines, VEXA_TIMES_BOLD)
VEXA_EMBED(times_italic_outlines, VEXA_TIMES_ITALIC)
VEXA_EMBED(times_bolditalic_outlines, VEXA_TIMES_BOLDITALIC)
VEXA_EMBED(symbol_outlines, VEXA_SYMBOL)
VEXA_EMBED(zapfdingbats_outlines, VEXA_ZAPFDINGBATS)

std::span<const StandardFace> standard_faces() {
  // is_latin compares addresses and not contents, so the Latin faces must all point to this very
  // table.
  const CodeNames* const latin = &standard_encoding;
  // The last three values are the filler width in thousandths of an em, then descent and ascent in
  // em units.
  static const std::array<StandardFace, 14> faces = {{
      {"Courier", courier_glyphs, courier_outlines(), latin, 600, -0.157, 0.629},
      {"Courier-Bold", courier_bold_glyphs, courier_bold_outlines(), latin, 600, -0.157, 0.629},
      {"Courier-Oblique", courier_oblique_glyphs, courier_oblique_outlines(), latin, 600, -0.157, 0.629},
      {"Courier-BoldOblique", courier_boldoblique_glyphs, courier_boldoblique_outlines(), latin, 600, -0.157,
       0.629},
      {"Helvetica", helvetica_glyphs, helvetica_outlines(), latin, 556, -0.207, 0.718},
      {"Helvetica-Bold", helvetica_bold_glyphs, helvetica_bold_outlines(), latin, 610, -0.207, 0.718},
      {"Helvetica-Oblique", helvetica_oblique_glyphs, helvetica_oblique_outlines(), latin, 556, -0.207,
       0.718},
      {"Helvetica-BoldOblique", helvetica_boldoblique_glyphs, helvetica_boldoblique_outlines(), latin, 610,
       -0.207, 0.718},
      {"Times-Roman", times_roman_glyphs, times_roman_outlines(), latin, 500, -0.217, 0.683},
      {"Times-Bold", times_bold_glyphs, times_bold_outlines(), latin, 500, -0.217, 0.683},
      {"Times-Italic", times_italic_glyphs, times_italic_outlines(), latin, 500, -0.217, 0.683},
      {"Times-BoldItalic", times_bolditalic_glyphs, times_bolditalic_outlines(), latin, 556, -0.217, 0.683},
      {"Symbol", symbol_glyphs, symbol_outlines(), &symbol_encoding, 500, -0.216, 0.693},
      {"ZapfDingbats", zapfdingbats_glyphs, zapfdingbats_outlines(), &zapf_dingbats_encoding, 600, -0.143,
       0.69},
  }};
  return faces;
}

// The name under which the standard fonts know a character; empty when none has it.
std::string_view standard_name_of(char32_t character) {
  // Built at the first call. The two preset entries let a no-break space use the glyph of a space,
  // and a soft hyphen that of a hyphen. As emplace keeps what is already there, the presets win
  // over the glyph list, and Helvetica wins over Symbol where both have a character.
  static const auto names = [] {
    std::map<char32_t, std::string_view> result = {{U'\u00A0', "space"}, {U'\u00AD', "hyphen"}};
    for (const std::string_view face : {"Helvetica", "Symbol"}) {
      for (const StandardGlyph& glyph : find_standard_face(face)->glyphs) {
        if (const auto listed = glyph_list_code_point(glyph.name)) result.emplace(*listed, glyph.name);
      }
    }
    return result;
  }();
  const auto found = names.find(character);
  return found != names.end() ? found->second : std::string_view();
}

std::optional<std::uint16_t> find_glyph(const StandardFace& face, std::string_view name) {
  // The binary search depends on the glyphs being sorted by name in the order of string_view. The
  // position found is the index for widths and outlines alike.
  const auto found = std::ranges::lower_bound(face.glyphs, name, {}, &StandardGlyph::name);
  if (found == face.glyphs.end() || found->name != name) return std::nullopt;
  return static_cast<std::uint16_t>(found - face.glyphs.begin());
}

// Tries the name itself first, then the character it stands for. If a face has no "uni00E9", the
// name decodes to U+00E9, whose standard name is "eacute", and that glyph's index is returned.
std::uint16_t glyph_index(const StandardFace& face, std::string_view name) {
  if (name.empty() || name == notdef_name) return BuiltinProgram::unassigned;
  if (const auto glyph = find_glyph(face, name)) return *glyph;
  const std::u32string text = decode_utf8(glyph_name_to_unicode(name));
  // A name that means nothing, or several characters as "f_i" does, leads to no single glyph.
  if (text.size() != 1) return BuiltinProgram::missing;
  return find_glyph(face, standard_name_of(text[0])).value_or(BuiltinProgram::missing);
}

}  // namespace

const StandardFace* find_standard_face(std::string_view name) {
  const auto faces = standard_faces();
  const auto found = std::ranges::find(faces, name, &StandardFace::name);
  return found != faces.end() ? &*found : nullptr;
}

BuiltinProgram builtin_program(const StandardFace& face, const CodeNames& names) {
  BuiltinProgram program{&face};
  // Writes one index for each name in code order, so code_to_gid needs room for as many entries as
  // the encoding has.
  std::ranges::transform(names, program.code_to_gid.begin(),
                         [&](std::string_view name) { return glyph_index(face, name); });
  return program;
}

void apply_standard_metrics(PdfFont& font, const BuiltinProgram& program) {
  const StandardFace& face = *program.face;
  font.standard_widths.clear();
  for (const std::uint16_t glyph : program.code_to_gid) {
    // The marks for unassigned and missing codes must be larger than any glyph index, since this
    // comparison is what sends them to the filler width.
    font.standard_widths.push_back(glyph < face.glyphs.size() ? face.glyphs[glyph].width : face.filler_width);
  }
  font.descent = face.descent;
  font.ascent = face.ascent;
}

Outline standard_glyph_outline(const StandardFace& face, std::uint16_t glyph) {
  // Glyph n ends where glyph n + 1 starts: glyph 3 takes its bounds from the offsets at bytes 12
  // and 16. The table's final offset closes the last glyph, so `glyph` must be below the number of
  // glyphs.
  const auto start_of = [&](std::size_t index) {
    return face.outlines.data() + load_le<std::uint32_t>(&face.outlines[4 * index]);
  };
  const std::uint8_t* cursor = start_of(glyph);
  // Steps over the four bytes of a point and then reads them from behind the cursor, x before y.
  const auto point = [&] {
    cursor += 4;
    return Point{load_le<std::int16_t>(cursor - 4) / units_per_em,
                 load_le<std::int16_t>(cursor - 2) / units_per_em};
  };

  Outline outline;
  // The loop stops only when the cursor meets the end exactly, so the runs in the table must fill
  // a glyph's bytes to the last. Equal offsets give an empty outline.
  for (const std::uint8_t* const end = start_of(glyph + 1); cursor != end;) {
    const auto opcode = static_cast<Opcode>(*cursor++);
    // Each opcode has at least one point, so the first is read before the kind is looked at.
    const Point first = point();
    switch (opcode) {
      case Opcode::move: outline.push_back({OutlineElement::Kind::move_to, {first}}); break;
      case Opcode::line: outline.push_back({OutlineElement::Kind::line_to, {first}}); break;
      case Opcode::cubic:
        // Braces evaluate their elements from left to right, which keeps the two reads in table
        // order. Arguments of an ordinary function call would have no such guarantee.
        outline.push_back({OutlineElement::Kind::curve_to, {first, point(), point()}});
        break;
      // A quadratic starts from the last point of the outline, so the table must have put an
      // element before it.
      case Opcode::quadratic: append_quadratic(outline, first, point()); break;
    }
  }
  return outline;
}

}  // namespace vexa::pdf
