/*
 * Finds a page's boxes, rotation and unit, and builds the matrix from page space to the output.
 * The reader climbs from the page dictionary through its parents and takes each inheritable value
 * from the nearest node with a usable one. Defaults are applied after the climb, since one set
 * earlier would hide an ancestor's value.
 */
#include "pdf/paint/page_attributes.h"

#include "base/arithmetic.h"

namespace vexa::pdf {
namespace {

constexpr Rect letter_page{0, 0, 612, 792};
// Counts the page itself too, and ends the climb even if the parent links form a circle.
constexpr std::size_t max_inheritance = 128;

// Four finite numbers, any of which may be an indirect object, as in the document model.
std::optional<Rect> as_box(PdfDocument& document, const PdfObject& value) {
  const Array* array = value.as_array();
  if (array == nullptr || array->size() != 4) return std::nullopt;
  std::array<double, 4> n{};
  for (std::size_t i = 0; i < n.size(); ++i) {
    const Result<PdfObject> element = document.resolve_reference_chain((*array)[i]);
    const std::optional<double> number = element ? element->as_pdf_number() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    n[i] = *number;
  }
  return Rect{n[0], n[1], n[2], n[3]}.normalized();
}

// `outer` must be normalised, as std::clamp needs its lower bound first. A box wholly outside
// collapses onto an edge: 700 to 800 within 0 to 612 becomes 612 to 612.
Rect clamped_into(const Rect& box, const Rect& outer) {
  return {std::clamp(box.x0, outer.x0, outer.x1), std::clamp(box.y0, outer.y0, outer.y1),
          std::clamp(box.x1, outer.x0, outer.x1), std::clamp(box.y1, outer.y0, outer.y1)};
}

PageRotation rotation_of(double degrees) {
  switch (reduce_degrees(saturating_cast<std::int32_t>(degrees))) {
    case 90: return PageRotation::quarter;
    case 180: return PageRotation::half;
    case 270: return PageRotation::three_quarters;
    default: return PageRotation::none;
  }
}

}  // namespace

PageAttributes read_page_attributes(PdfDocument& document, const PageCollection& pages, std::size_t index,
                                    const PdfObject& page) {
  std::optional<Rect> media_box;
  std::optional<Rect> crop_box;
  std::optional<double> degrees;
  const PdfObject* node = &page;
  std::optional<std::size_t> parent = pages.page_parents[index];
  for (std::size_t visited = 0; visited < max_inheritance; ++visited) {
    if (!media_box) media_box = as_box(document, document.entry_or_null(*node, "MediaBox"));
    if (!crop_box) crop_box = as_box(document, document.entry_or_null(*node, "CropBox"));
    if (!degrees) degrees = document.entry_or_null(*node, "Rotate").as_f64();
    // Tested after the node is read, so that the topmost node's values count too.
    if (!parent) break;
    node = &pages.branches[*parent].attributes;
    parent = pages.branches[*parent].parent;
  }

  const Rect media = media_box.value_or(letter_page);
  // Read from the page alone, without a look at its ancestors.
  const double user_unit = document.entry_or_null(page, "UserUnit").as_finite().value_or(1);
  return {.media_box = media,
          .crop_box = clamped_into(crop_box.value_or(media), media),
          .rotation = rotation_of(degrees.value_or(0)),
          .user_unit = user_unit > 0 ? user_unit : 1};
}

// The scales belong to the output axes, so a quarter turn multiplies page y by `scale_x`. With the
// box 0 0 612 792 and scales of 1 it takes (x, y) to (y, x), which puts the bottom left corner at
// the origin.
Matrix page_transform(const Rect& box, PageRotation rotation, double scale_x, double scale_y) {
  switch (rotation) {
    case PageRotation::quarter: return {0, scale_y, scale_x, 0, -box.y0 * scale_x, -box.x0 * scale_y};
    case PageRotation::half: return {-scale_x, 0, 0, scale_y, box.x1 * scale_x, -box.y0 * scale_y};
    case PageRotation::three_quarters: return {0, -scale_y, -scale_x, 0, box.y1 * scale_x, box.x1 * scale_y};
    case PageRotation::none: break;
  }
  return {scale_x, 0, 0, -scale_y, -box.x0 * scale_x, box.y1 * scale_y};
}

}  // namespace vexa::pdf
