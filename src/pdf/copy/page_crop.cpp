/*
 * Crops a page by drawing its content through a transformation and a clip, then makes what these
 * miss follow. apply_crop_area() works on a flattened page before it is copied: it encloses the
 * content between two new streams and returns the placement, which holds the visible area in old
 * page coordinates and the matrix to the new ones. follow_cropped_content() needs the copied pages
 * in the output, where it moves annotations and patterns. References handled in the first step
 * belong to the source document unless settled, those in the second to the new file.
 */
#include "pdf/copy/page_crop.h"

#include <set>
#include <tuple>

#include "base/number_text.h"
#include "pdf/copy/object_copier.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t hidden_flag = 2;  // ISO 32000-1, table 165.

// The area in the page's own axes, from the lower-left corner of its media box.
struct PageArea {
  Point offset;
  double width;
  double height;
};

// The crop area is measured on the page as displayed, from its top left corner. On a 612 by 792
// page, x 100, y 50, width 200 and height 300 give the offset (100, 442) without rotation, as 792
// - 50 - 300 = 442. At 90 degrees they give (50, 100), with a width of 300 and a height of 200.
PageArea unrotated_area(const FlatPage& page, const CropArea& area) {
  const double page_width = page.media_box.width();
  const double page_height = page.media_box.height();
  // A size that is not positive reaches to the far edge: from x 100 on a width of 612, that is
  // 512. The minimum of 1 keeps the later division from meeting zero when the area starts at or
  // beyond the edge.
  const auto extent = [](double given, double to_edge) { return given > 0 ? given : std::max(to_edge, 1.0); };
  const bool sideways = page.rotation == 90 || page.rotation == 270;
  const double width =
      sideways ? extent(area.height, page_width - area.y) : extent(area.width, page_width - area.x);
  const double height =
      sideways ? extent(area.width, page_height - area.x) : extent(area.height, page_height - area.y);
  switch (page.rotation) {
    case 90: return {{area.y, area.x}, width, height};
    case 180: return {{page_width - area.x - width, area.y}, width, height};
    case 270: return {{page_width - area.y - width, page_height - area.x - height}, width, height};
    default: return {{area.x, page_height - area.y - height}, width, height};
  }
}

Array content_list(PdfDocument& document, const Dictionary& page) {
  const PdfObject* const contents = dictionary_get(page, "Contents");
  if (contents == nullptr) return {};
  PdfObject resolved = document.resolve_or_null(*contents);
  // The original entry is wrapped, not the resolved value, because a content stream has to stay an
  // indirect object.
  return resolved.as_array() != nullptr ? std::move(*resolved.as_array()) : Array{*contents};
}

// Nothing unless the value is an array of pairs of finite numbers.
std::optional<std::vector<Point>> read_points(const OutputObjects& output, const PdfObject& value) {
  const PdfObject resolved = output.resolve(value).value_or(PdfObject());
  const Array* const numbers = resolved.as_array();
  if (numbers == nullptr || numbers->size() % 2 != 0) return std::nullopt;
  std::vector<Point> points;
  for (std::size_t i = 0; i < numbers->size(); i += 2) {
    const auto x = output.resolve((*numbers)[i]).value_or(PdfObject()).as_finite();
    const auto y = output.resolve((*numbers)[i + 1]).value_or(PdfObject()).as_finite();
    if (!x || !y) return std::nullopt;
    points.push_back({*x, *y});
  }
  return points;
}

// The identity unless the value is an array of six finite numbers.
Matrix read_matrix(const OutputObjects& output, const PdfObject& value) {
  const std::vector<Point> rows = read_points(output, value).value_or(std::vector<Point>());
  // Three pairs are the six numbers in order: [2 0 0 2 5 7] is read as (2, 0), (0, 2) and (5, 7).
  if (rows.size() != 3) return {};
  return {rows[0].x, rows[0].y, rows[1].x, rows[1].y, rows[2].x, rows[2].y};
}

// Leaves a value that is no list of points as it is.
void move_points(const OutputObjects& output, PdfObject& value, const Matrix& matrix) {
  const auto points = read_points(output, value);
  if (!points) return;
  Array moved;
  for (const Point point : *points) {
    const Point target = matrix.apply(point);
    if (!target.is_finite()) return;
    moved.emplace_back(Token{format_real(target.x)});
    moved.emplace_back(Token{format_real(target.y)});
  }
  // The new list is direct even if the old value was a reference, so an array that other objects
  // share stays unmoved. Nothing is assigned unless all points came out finite.
  value = std::move(moved);
}

// An annotation without a readable /Rect counts as inside. A negative common width or height means
// that the two are apart; zero, as where edges touch, does not.
bool lies_outside(const OutputObjects& output, const PdfObject& annotation, const Rect& shown) {
  const auto corners = read_points(output, annotation.get("Rect"));
  if (!corners || corners->size() != 2) return false;
  const Rect rect{corners->front().x, corners->front().y, corners->back().x, corners->back().y};
  const Rect common = intersect(rect.normalized(), shown);
  return common.width() < 0 || common.height() < 0;
}

// The entries that hold page coordinates are those of ISO 32000-1, 12.5.6.
Status move_annotation(const OutputObjects& output, PdfObject& annotation, const CropPlacement& placement) {
  // Tested before the entries move, because shown is in the old coordinates. The flag joins those
  // already set: 4 becomes 6.
  if (lies_outside(output, annotation, placement.shown)) {
    const std::uint64_t flags = TRY(output.resolve(annotation.get("F"))).as_unsigned().value_or(0);
    dictionary_set(*annotation.as_dictionary(), "F", Token{std::to_string(flags | hidden_flag)});
  }
  for (const std::string_view key : {"Rect", "QuadPoints", "Vertices", "L", "CL"}) {
    if (PdfObject* points = annotation.find(key)) move_points(output, *points, placement.matrix);
  }
  // These are distances, not positions, so they are scaled but not shifted: at a scale of 0.5, [2
  // 4 2 4] becomes [1 2 1 2].
  if (PdfObject* margins = annotation.find("RD")) {
    move_points(output, *margins, Matrix::scaling(placement.matrix.a, placement.matrix.d));
  }
  if (PdfObject strokes = TRY(output.resolve(annotation.get("InkList"))); strokes.as_array() != nullptr) {
    for (PdfObject& stroke : *strokes.as_array()) move_points(output, stroke, placement.matrix);
    *annotation.find("InkList") = std::move(strokes);
  }
  return {};
}

// Tells whether the page's own dictionary was changed.
Result<bool> move_annotations(OutputObjects& output, PdfObject& page, const CropPlacement& placement,
                              std::set<std::uint64_t>& moved) {
  PdfObject annotations = TRY(output.resolve(page.get("Annots")));
  if (annotations.as_array() == nullptr) return false;
  bool any_direct = false;
  for (PdfObject& element : *annotations.as_array()) {
    auto [annotation, number] = output.locate(element).value_or(OutputObjects::Located{});
    // An indirect annotation that several pages list is moved with the first of them; a second
    // move would start from coordinates that are already new.
    if (annotation.as_dictionary() == nullptr || (number != 0 && !moved.insert(number).second)) continue;
    TRY(move_annotation(output, annotation, placement));
    if (number != 0) {
      TRY(output.replace_dictionary(number, annotation));
    } else {
      element = std::move(annotation);
      any_direct = true;
    }
  }
  // The changed array goes directly into the page, so an indirect array that other pages use keeps
  // its elements.
  if (any_direct) *page.find("Annots") = std::move(annotations);
  return any_direct;
}

// A pattern is anchored to the page's default space, whatever "cm" says (ISO 32000-1, 8.7.3.1). Forms and
// other pages may use the same objects, so each indirect one on the way to a pattern is left as it is, and
// gets a variant for every placement. Each step tells whether it changed the value that it was given.
class PatternMover {
 public:
  PatternMover(OutputObjects& output, const Matrix& placement) : output_(output), placement_(placement) {}

  Result<bool> move_page(PdfObject& page) {
    PdfObject* const resources = page.find("Resources");
    return resources != nullptr && placement_ != Matrix{} &&
           TRY(edit(*resources, &PatternMover::move_resources));
  }

 private:
  using Step = Result<bool> (PatternMover::*)(PdfObject& dictionary);

  // A direct value is edited in place. Behind a reference, a copy is edited and, if it changed,
  // appended as a variant, so changes climb back to the page: with /Resources 7, /Pattern 9 and
  // pattern 12 among 40 objects, 12 gets variant 41, 9 gets 42 and 7 gets 43.
  Result<bool> edit(PdfObject& value, Step step) {
    if (value.as_reference() == nullptr) return value.as_dictionary() != nullptr && TRY((this->*step)(value));
    // The entry is made before the descent, so an object that leads back to itself is found
    // without a variant and the recursion ends. The iterator outlives the nested insertions
    // because std::map does not move its nodes.
    const auto [variant, is_new] = variants_.try_emplace(value.as_reference()->number);
    if (is_new) {
      auto [target, number] = output_.locate(value).value_or(OutputObjects::Located{});
      if (TRY(edit(target, step))) variant->second = TRY(output_.append_variant(number, target));
    }
    if (variant->second) value = reference_to(*variant->second);
    return variant->second.has_value();
  }

  Result<bool> move_resources(PdfObject& resources) {
    PdfObject* const patterns = resources.find("Pattern");
    return patterns != nullptr && TRY(edit(*patterns, &PatternMover::move_patterns));
  }

  Result<bool> move_patterns(PdfObject& patterns) {
    bool changed = false;
    for (DictEntry& entry : *patterns.as_dictionary())
      changed |= TRY(edit(entry.value, &PatternMover::move_pattern));
    return changed;
  }

  Result<bool> move_pattern(PdfObject& pattern) {
    // The pattern's own matrix applies first: [2 0 0 2 0 0] under a scale of 0.5 and a shift of
    // (10, 20) becomes [1 0 0 1 10 20].
    const Matrix m = concat_matrix(read_matrix(output_, pattern.get("Matrix")), placement_);
    if (!m.is_finite()) return false;
    Array numbers;
    for (const double number : {m.a, m.b, m.c, m.d, m.e, m.f}) numbers.push_back(PdfObject::number(number));
    dictionary_set(*pattern.as_dictionary(), "Matrix", std::move(numbers));
    return true;
  }

  OutputObjects& output_;
  Matrix placement_;
  std::map<std::uint64_t, std::optional<std::uint64_t>> variants_;  // Nothing where none is needed.
};

}  // namespace

Result<CropPlacement> apply_crop_area(PdfDocument& document, OutputObjects& output, FlatPage& page,
                                      const CropArea& area) {
  const Rect& media = page.media_box;
  const auto [offset, width, height] = unrotated_area(page, area);
  const Point origin = Point{media.x0, media.y0} + offset;
  // An area larger than the page is shrunk to fit; a smaller one is not enlarged.
  const double scale = std::min({1.0, media.width() / width, media.height() / height});
  // Centres the scaled area in a box that starts at 0. For origin (100, 442) and size 200 by 300
  // on a 612 by 792 page, the scale is 1 and the shift (206 - 100, 246 - 442) = (106, -196).
  const Point shift =
      Point{media.width() - width * scale, media.height() - height * scale} * 0.5 - origin * scale;
  const CropPlacement placement{{origin.x, origin.y, origin.x + width, origin.y + height},
                                {scale, 0, 0, scale, shift.x, shift.y}};
  if (!placement.shown.is_finite() || !placement.matrix.is_finite()) return fail("crop area out of range");

  // The clip rectangle comes after cm and is therefore given in the old page coordinates.
  const std::uint64_t opening = TRY(output.append_stream_object(
      fmt::format("q\n{0} 0 0 {0} {1} {2} cm\n{3} {4} {5} {6} re W n\n", number_text(scale),
                  number_text(shift.x), number_text(shift.y), number_text(origin.x), number_text(origin.y),
                  number_text(width), number_text(height))));
  const std::uint64_t closing = TRY(output.append_stream_object("\nQ\n"));
  Array contents = content_list(document, page.entries);
  // Settled, because these two numbers are those of the new file, while the other entries have yet
  // to be copied from the source.
  contents.insert(contents.begin(), settled_reference(opening));
  contents.push_back(settled_reference(closing));

  const Array box{Token{"0"}, Token{"0"}, PdfObject::number(media.width()),
                  PdfObject::number(media.height())};
  dictionary_set(page.entries, "Contents", std::move(contents));
  dictionary_set(page.entries, "MediaBox", box);
  dictionary_set(page.entries, "CropBox", box);
  return placement;
}

Status follow_cropped_content(OutputObjects& output, const std::map<std::uint64_t, CropPlacement>& pages) {
  std::set<std::uint64_t> moved_annotations;
  // The matrix holds the scale twice and no skew, so three numbers identify it. Pages placed alike
  // share one mover and with it the variants already made.
  std::map<std::tuple<double, double, double>, PatternMover> movers;  // By scale and shift.
  for (const auto& [number, placement] : pages) {
    const Matrix& matrix = placement.matrix;
    PatternMover& patterns = movers.try_emplace({matrix.a, matrix.e, matrix.f}, output, matrix).first->second;
    PdfObject page = TRY(output.resolve(reference_to(number)));
    bool changed = TRY(move_annotations(output, page, placement, moved_annotations));
    changed |= TRY(patterns.move_page(page));
    if (changed) TRY(output.replace_dictionary(number, page));
  }
  return {};
}

}  // namespace vexa::pdf
