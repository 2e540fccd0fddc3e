/*
 * Turns a character code of a loaded font into a shared outline. The kind of program that the font
 * holds selects an overload of a visitor, which maps the code to a glyph index and has the outline
 * built for that format. Built outlines go into a cache inside the font, keyed by glyph index, so
 * codes that lead to the same glyph share one outline. A failure comes back with the font's name,
 * unless the document is at a limit, which is reported first.
 */
#include "pdf/fonts/glyph_outline.h"

#include "pdf/fonts/cff_font.h"
#include "pdf/fonts/standard_faces.h"
#include "pdf/fonts/truetype_font.h"
#include "pdf/fonts/type2_charstring.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {
namespace {

using SharedOutline = std::shared_ptr<const Outline>;

constexpr std::uint64_t cache_entry_bytes = 128;

// One empty outline serves the whole process, so a blank code adds no cache entry and no charge.
const SharedOutline& blank_outline() {
  static const SharedOutline blank = std::make_shared<const Outline>();
  return blank;
}

Result<std::uint16_t> glyph_of_code(const GlyphIndexes& code_to_gid, std::uint16_t code) {
  if (code >= code_to_gid.size()) return fail("code {} is beyond a simple font", code);
  return code_to_gid[code];
}

// Without a map the CID is itself the glyph index. A map has two big-endian bytes for each CID:
// CID 5 reads bytes 10 and 11, so the map must have at least 12. A CID beyond its end gives glyph
// 0.
std::uint16_t glyph_of_cid(const CidTrueTypeProgram& program, std::size_t cid) {
  if (!program.cid_to_gid) return static_cast<std::uint16_t>(cid);
  if (2 * cid + 2 > program.cid_to_gid->size()) return 0;
  return load_be<std::uint16_t>(&(*program.cid_to_gid)[2 * cid]);
}

// Visits a FontProgram.
struct OutlineFinder {
  const PdfFont& font;
  std::uint16_t code;
  PdfBudget& budget;

  Result<SharedOutline> operator()(const NoProgram& program) const {
    if (program.blank_codes.contains(code)) return blank_outline();
    return fail(program.reason);
  }

  Result<SharedOutline> operator()(const Type3Font&) const { return blank_outline(); }

  Result<SharedOutline> operator()(const BuiltinProgram& program) const {
    const std::uint16_t glyph = TRY(glyph_of_code(program.code_to_gid, code));
    // A code without a glyph name marks nothing, but a named glyph that the face lacks might have
    // been visible and has to be reported.
    if (glyph == BuiltinProgram::unassigned) return blank_outline();
    if (glyph == BuiltinProgram::missing) return fail("no built-in glyph for code {}", code);
    return cached(glyph, [&]() -> Result<Outline> {
      Outline outline = standard_glyph_outline(*program.face, glyph);
      // The builder of standard outlines takes no budget, so their elements are charged here.
      TRY(budget.charge_decoded(outline.capacity() * sizeof(OutlineElement)));
      return outline;
    });
  }

  Result<SharedOutline> operator()(const TrueTypeProgram& program) const {
    return truetype(*program.file, TRY(glyph_of_code(program.code_to_gid, code)));
  }

  Result<SharedOutline> operator()(const CidTrueTypeProgram& program) const {
    return truetype(*program.file, glyph_of_cid(program, code));
  }

  Result<SharedOutline> operator()(const std::shared_ptr<const CffProgram>& program) const {
    const std::uint16_t glyph = TRY(glyph_of_code(program->code_to_gid, code));
    return cached(glyph, [&] { return cff_glyph_outline(program->font, glyph, budget); });
  }

  Result<SharedOutline> truetype(const TrueTypeFile& file, std::uint16_t glyph) const {
    return cached(glyph, [&] { return truetype_glyph_outline(file, glyph, budget); });
  }

  template <typename Build>
  Result<SharedOutline> cached(std::uint16_t glyph, Build build) const {
    if (const auto found = font.outline_cache.find(glyph); found != font.outline_cache.end())
      return found->second;
    // If building or charging fails, nothing is stored, and the next request for the glyph tries
    // again.
    Outline outline = TRY(build());
    TRY(budget.charge_decoded(cache_entry_bytes));
    return font.outline_cache[glyph] = std::make_shared<const Outline>(std::move(outline));
  }
};

}  // namespace

Result<SharedOutline> glyph_outline(const PdfFont& font, std::uint16_t code, PdfDocument& document) {
  auto outline = std::visit(OutlineFinder{font, code, document.budget()}, font.program);
  if (outline) return outline;
  TRY(document.check_limits());
  return fail("cannot draw font '{}': {}", font.base_name, outline.error().message);
}

}  // namespace vexa::pdf
