/*
 * Supplies glyphs as flattened paths and caches them without their position. A miss flattens the
 * outline under the linear part of the matrix alone, and hits and misses both return a copy moved
 * by the translation. A glyph repeated elsewhere at the same size thus costs only that copy.
 */
#include "pdf/paint/glyph_path.h"

#include "pdf/fonts/glyph_outline.h"

namespace vexa::pdf {
namespace {

// Several thousand glyphs of body text. Pages that go beyond it start afresh.
constexpr std::size_t max_cached_points = 1 << 18;
constexpr std::size_t entry_overhead_points = 96;  // The room that the smallest path takes.

Result<Path> flatten(const Outline& outline, const Matrix& matrix, WorkBudget& work) {
  TRY(work.charge(outline.size()));
  Path path(work.pool());
  for (const auto& [kind, points] : outline) {
    const Point first = matrix.apply(points[0]);
    switch (kind) {
      case OutlineElement::Kind::move_to: TRY(path.move_to(first)); break;
      case OutlineElement::Kind::line_to: TRY(path.line_to(first)); break;
      case OutlineElement::Kind::curve_to:
        TRY(flatten_cubic(path, first, matrix.apply(points[1]), matrix.apply(points[2]), work));
        break;
    }
  }
  return path;
}

Result<Path> translated(const Path& path, Point offset, WorkBudget& work) {
  TRY(work.charge(path.points().size()));
  Path moved(work.pool());
  for (std::size_t index = 0; index < path.subpath_count(); ++index) {
    const Subpath subpath = path.subpath(index);
    TRY(moved.move_to(subpath.front() + offset));
    for (const Point point : subpath.subspan(1)) TRY(moved.line_to(point + offset));
  }
  return moved;
}

}  // namespace

Result<Path> GlyphPathCache::load_glyph_outline(const PdfFont& font, std::uint16_t code,
                                                const Matrix& em_to_output, PdfDocument& document,
                                                WorkBudget& work) {
  const std::shared_ptr<const Outline> outline = TRY(glyph_outline(font, code, document));
  if (outline->empty()) return Path(work.pool());
  // Besides giving useless points, a NaN in the key would break the ordering that std::map depends
  // on.
  if (!em_to_output.is_finite()) return fail("glyph matrix is not finite");

  const auto& [a, b, c, d, e, f] = em_to_output;
  // The key compares the outline by address. Its shared ownership keeps that address from being
  // reused by another outline while the entry exists.
  Key key{outline, {a, b, c, d}};
  auto found = paths_.find(key);
  if (found == paths_.end()) {
    // Empties the map and resets the count together. The test precedes the insertion, so the total
    // may exceed the limit by one glyph.
    if (cached_points_ > max_cached_points) *this = {};
    found = paths_.emplace(std::move(key), TRY(flatten(*outline, {a, b, c, d, 0, 0}, work))).first;
    cached_points_ += found->second.points().size() + entry_overhead_points;
  }
  return translated(found->second, {e, f}, work);
}

}  // namespace vexa::pdf
