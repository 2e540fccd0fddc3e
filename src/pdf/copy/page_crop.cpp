#include "pdf/copy/page_crop.h"

#include <set>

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

PageArea unrotated_area(const FlatPage& page, const CropArea& area) {
  const double page_width = page.media_box.width();
  const double page_height = page.media_box.height();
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
  value = std::move(moved);
}

bool lies_outside(const OutputObjects& output, const PdfObject& annotation, const Rect& shown) {
  const auto corners = read_points(output, annotation.get("Rect"));
  if (!corners || corners->size() != 2) return false;
  const Rect rect{corners->front().x, corners->front().y, corners->back().x, corners->back().y};
  const Rect common = intersect(rect.normalized(), shown);
  return common.width() < 0 || common.height() < 0;
}

// The entries that hold page coordinates are those of ISO 32000-1, 12.5.6.
Status move_annotation(const OutputObjects& output, PdfObject& annotation, const CropPlacement& placement) {
  if (lies_outside(output, annotation, placement.shown)) {
    const std::uint64_t flags = TRY(output.resolve(annotation.get("F"))).as_unsigned().value_or(0);
    dictionary_set(*annotation.as_dictionary(), "F", Token{std::to_string(flags | hidden_flag)});
  }
  for (const std::string_view key : {"Rect", "QuadPoints", "Vertices", "L", "CL"}) {
    if (PdfObject* points = annotation.find(key)) move_points(output, *points, placement.matrix);
  }
  if (PdfObject* margins = annotation.find("RD")) {
    move_points(output, *margins, Matrix::scaling(placement.matrix.a, placement.matrix.d));
  }
  if (PdfObject strokes = TRY(output.resolve(annotation.get("InkList"))); strokes.as_array() != nullptr) {
    for (PdfObject& stroke : *strokes.as_array()) move_points(output, stroke, placement.matrix);
    *annotation.find("InkList") = std::move(strokes);
  }
  return {};
}

Status move_page_annotations(OutputObjects& output, std::uint64_t page_number, const CropPlacement& placement,
                             std::set<std::uint64_t>& moved) {
  const PdfObject page = TRY(output.resolve(reference_to(page_number)));
  PdfObject annotations = TRY(output.resolve(page.get("Annots")));
  if (annotations.as_array() == nullptr) return {};
  bool any_direct = false;
  for (PdfObject& element : *annotations.as_array()) {
    if (element.as_dictionary() != nullptr) {
      TRY(move_annotation(output, element, placement));
      any_direct = true;
    } else if (const ObjectId* id = element.as_reference();
               id != nullptr && moved.insert(id->number).second) {
      PdfObject annotation = output.resolve(element).value_or(PdfObject());
      if (annotation.as_dictionary() == nullptr) continue;
      TRY(move_annotation(output, annotation, placement));
      TRY(output.replace_dictionary(id->number, annotation));
    }
  }
  return any_direct ? output.set_entry(page_number, "Annots", std::move(annotations)) : Status{};
}

}  // namespace

Result<CropPlacement> apply_crop_area(PdfDocument& document, OutputObjects& output, FlatPage& page,
                                      const CropArea& area) {
  const Rect& media = page.media_box;
  const auto [offset, width, height] = unrotated_area(page, area);
  const Point origin = Point{media.x0, media.y0} + offset;
  const double scale = std::min({1.0, media.width() / width, media.height() / height});
  const Point shift =
      Point{media.width() - width * scale, media.height() - height * scale} * 0.5 - origin * scale;
  const CropPlacement placement{{origin.x, origin.y, origin.x + width, origin.y + height},
                                {scale, 0, 0, scale, shift.x, shift.y}};
  if (!placement.shown.is_finite() || !placement.matrix.is_finite()) return fail("crop area out of range");

  const std::uint64_t opening = TRY(output.append_stream_object(
      fmt::format("q\n{0} 0 0 {0} {1} {2} cm\n{3} {4} {5} {6} re W n\n", number_text(scale),
                  number_text(shift.x), number_text(shift.y), number_text(origin.x), number_text(origin.y),
                  number_text(width), number_text(height))));
  const std::uint64_t closing = TRY(output.append_stream_object("\nQ\n"));
  Array contents = content_list(document, page.entries);
  contents.insert(contents.begin(), settled_reference(opening));
  contents.push_back(settled_reference(closing));

  const Array box{Token{"0"}, Token{"0"}, PdfObject::number(media.width()),
                  PdfObject::number(media.height())};
  dictionary_set(page.entries, "Contents", std::move(contents));
  dictionary_set(page.entries, "MediaBox", box);
  dictionary_set(page.entries, "CropBox", box);
  return placement;
}

Status move_annotations(OutputObjects& output, const std::map<std::uint64_t, CropPlacement>& pages) {
  std::set<std::uint64_t> moved;
  for (const auto& [number, placement] : pages) TRY(move_page_annotations(output, number, placement, moved));
  return {};
}

}  // namespace vexa::pdf
