/*
 * Builds the look of an annotation from its own entries and paints it as one group.
 * synthesize_markup_appearance filters the subtype and hands over to MarkupPainter, whose paint()
 * reads the rectangle and the colour before the build step that relies on them. The builders
 * collect operators in appearance_ and set group_box_ once there is something to show. The device
 * hears nothing until the build has succeeded, so bad input leaves no half-painted annotation.
 */
#include "pdf/content/markup_appearance.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/text.h"
#include "pdf/content/appearance.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

// The allowance of one annotation for its lists together, not for each list.
constexpr std::size_t number_budget = 65536;
// Four corners, each an x and a y.
constexpr std::size_t numbers_per_quad = 8;

bool is_text_markup(std::string_view subtype) {
  return is_one_of(subtype, {"Highlight", "Underline", "Squiggly", "StrikeOut"});
}

// A negative margin grows the box, as add_ink needs. A margin of more than half a side turns the
// box inside out, so the caller has to test the result.
Rect inset(const Rect& box, double margin) {
  return {box.x0 + margin, box.y0 + margin, box.x1 - margin, box.y1 - margin};
}

// Of at least one pair of coordinates.
Rect bounds_of(std::span<const double> coordinates) {
  Rect box{coordinates[0], coordinates[1], coordinates[0], coordinates[1]};
  for (std::size_t i = 0; i + 1 < coordinates.size(); i += 2) {
    box = {std::min(box.x0, coordinates[i]), std::min(box.y0, coordinates[i + 1]),
           std::max(box.x1, coordinates[i]), std::max(box.y1, coordinates[i + 1])};
  }
  return box;
}

// The whole appearance is built before any of it is painted.
class MarkupPainter {
 public:
  MarkupPainter(PaintContext& context, const PdfObject& annotation, std::string_view subtype)
      : context_(context), document_(context.document()), annotation_(annotation), subtype_(subtype) {}

  Status paint() {
    const std::vector<double> corners = TRY(read_numbers(annotation_.get("Rect")));
    if (corners.size() != 4) return fail("invalid annotation rectangle");
    // The corners may come in either order: [100 50 0 0] becomes 0, 0, 100, 50.
    rect_ = bounds_of(corners);
    const double opacity = TRY(read_opacity(document_, annotation_));
    TRY(read_color());

    TRY(is_text_markup(subtype_) ? build_text_markup() : build_shape());
    // Still unset when the builder found nothing to draw; then not even an empty group is opened.
    if (!group_box_) return {};
    TRY(context_.paint(BeginGroup{.bbox = group_box_}));
    // Multiply darkens what lies beneath instead of covering it, so text stays readable under a
    // highlight.
    TRY(context_.paint(SetGraphicsParams{opacity, opacity,
                                         subtype_ == "Highlight" ? BlendMode::multiply : BlendMode::normal}));
    TRY(appearance_.flush(context_, Matrix{}));
    return context_.paint(EndGroup{});
  }

 private:
  Status charge(std::size_t numbers) {
    // Compared before the subtraction, because the unsigned count would wrap round below zero.
    if (numbers > numbers_left_) return fail("too many numbers in an annotation");
    numbers_left_ -= numbers;
    return {};
  }

  Result<std::vector<double>> read_numbers(const PdfObject& value) {
    std::vector<double> numbers = TRY(read_number_list(document_, value, numbers_left_));
    // What one list uses is gone for the later ones: after 4 numbers for the rectangle and 3 for a
    // colour, 65529 are left.
    TRY(charge(numbers.size()));
    return numbers;
  }

  Status read_color() {
    const PdfObject color = TRY(document_.resolve_entry(annotation_, "C"));
    // An absent colour gets a default, yellow for Highlight and Text and black for the rest. An
    // empty list stays empty, which is_stroked() takes as no colour.
    if (!color.is_null()) {
      color_ = TRY(read_numbers(color));
    } else {
      color_ = is_one_of(subtype_, {"Highlight", "Text"}) ? AnnotationColor{1, 1, 0} : AnnotationColor{0};
    }
    return {};
  }

  Status build_text_markup() {
    const std::vector<double> points = TRY(read_numbers(annotation_.get("QuadPoints")));
    // A partial quad is an error, so mark_quad can index all eight numbers.
    if (points.size() % numbers_per_quad != 0) return fail("invalid /QuadPoints");
    if (points.empty()) return {};
    TRY(appearance_.set_color(color_, subtype_ == "Highlight" ? PaintSide::fill : PaintSide::stroke));
    appearance_.add("w", {1});
    group_box_ = bounds_of(points);
    for (std::size_t i = 0; i < points.size(); i += numbers_per_quad) {
      TRY(mark_quad(std::span(points).subspan(i, numbers_per_quad)));
    }
    return {};
  }

  Status mark_quad(std::span<const double> quad) {
    if (subtype_ == "Highlight") {
      // The corners are joined in the order 1, 2, 4, 3, because files commonly list them as top
      // left, top right, bottom left, bottom right. For (0,10) (50,10) (0,0) (50,0) this goes
      // round the box, where the listed order would cross itself.
      appearance_.add_polyline(
          {{quad[0], quad[1]}, {quad[2], quad[3]}, {quad[6], quad[7]}, {quad[4], quad[5]}});
      appearance_.add("h");
      appearance_.add("f");
      return {};
    }
    // The other marks use the quad's bounding box, so a slanted quad still gets a level line.
    const Rect box = bounds_of(quad);
    if (subtype_ == "Squiggly") return add_zigzag(box);
    // For a box from y = 700 to 712, an underline lies at 701 and a strikeout at 706.
    const double y = subtype_ == "Underline" ? box.y0 + 1 : (box.y0 + box.y1) / 2;
    stroke({{box.x0, y}, {box.x1, y}});
    return {};
  }

  // Two units high and four long for each period, along the bottom of the box.
  Status add_zigzag(const Rect& box) {
    // One segment for two units of width, rounded up, so a width of 5 takes 3. The cast saturates,
    // and a huge width becomes a count that charge() refuses before the loop adds anything.
    const auto segments = saturating_cast<std::size_t>(std::ceil(box.width() * 0.5));
    TRY(charge(segments));
    appearance_.add("m", {box.x0, box.y0 + 2});
    for (std::size_t i = 0; i < segments; ++i) {
      const double start = 2 * static_cast<double>(i);
      // The last segment stops at the right edge and keeps its slope, as its height follows from
      // run. For a width of 5 the points, from the box's corner, are (0,2) (2,0) (4,2) (5,1).
      const double x = std::min(box.x0 + (start + 2), box.x1);
      const double run = (x - box.x0) - start;
      appearance_.add("l", {x, box.y0 + (i % 2 == 0 ? 2 - run : run)});
    }
    appearance_.add("S");
    return {};
  }

  void stroke(std::initializer_list<Point> points) {
    appearance_.add_polyline(points);
    appearance_.add("S");
  }

  Status build_shape() {
    // Must come first, since is_stroked() depends on the width that is read here.
    TRY(set_border());
    if (subtype_ == "Line") return add_line();
    if (subtype_ == "Ink") return add_ink();
    if (subtype_ == "Text") return add_note_icon();
    return add_square_or_circle();
  }

  Status check_border_array(const PdfObject& border) {
    if (border.is_null()) return {};
    const Array* const elements = border.as_array();
    if (elements == nullptr || elements->size() < 3 || elements->size() > 4) return fail("invalid /Border");
    // The values are dropped; resolving them just makes a bad entry fail, even where a border
    // style decides the dash.
    for (std::size_t i = 0; i < 3; ++i) TRY(resolve_number(document_, (*elements)[i]));
    return {};
  }

  Status set_border() {
    const BorderEntries entries = TRY(BorderEntries::read(document_, annotation_));
    TRY(check_border_array(entries.border));
    width_ = std::max(0.0, TRY(entries.width(document_)));
    appearance_.add("w", {width_});
    TRY(appearance_.set_color(color_, PaintSide::stroke));

    const PdfObject* dash = entries.border_dash();
    // Where there is a border style, its S and D decide alone and border_dash() is ignored. A
    // dashed style without an array gets 3 units on and 3 off.
    if (!entries.style.is_null()) {
      if (!TRY(document_.resolve_entry(entries.style, "S")).is_name("D")) return {};
      dash = entries.style.find("D");
      if (dash == nullptr) return appearance_.set_dash({3});
    }
    return dash != nullptr ? appearance_.set_dash(TRY(read_numbers(*dash))) : Status{};
  }

  // A line width of 0 means the thinnest possible line in PDF, not none, so an invisible border
  // has to leave out the stroke.
  bool is_stroked() const { return !color_.empty() && width_ > 0; }

  Status add_square_or_circle() {
    const AnnotationColor interior = TRY(read_numbers(annotation_.get("IC")));
    TRY(appearance_.set_color(interior, PaintSide::fill));
    // Moved in by half the width, so the outer edge of the stroke meets the rectangle: 0 0 100 50
    // with a width of 4 gives 2 2 98 48.
    const Rect box = inset(rect_, width_ / 2);
    if ((interior.empty() && !is_stroked()) || box.width() <= 0 || box.height() <= 0) return {};

    if (subtype_ == "Square") {
      appearance_.add_rectangle(box);
    } else {
      const Point radii{box.width() / 2, box.height() / 2};
      appearance_.add_ellipse(Point{box.x0, box.y0} + radii, radii.x, radii.y);
    }
    // s closes and strokes, b also fills, and f just fills. Without an interior there is a stroke,
    // as the test above has returned otherwise.
    appearance_.add(interior.empty() ? "s" : is_stroked() ? "b" : "f");
    group_box_ = rect_;
    return {};
  }

  Status add_line() {
    const std::vector<double> ends = TRY(read_numbers(annotation_.get("L")));
    if (ends.size() != 4) return fail("invalid line annotation");
    if (is_stroked()) stroke({{ends[0], ends[1]}, {ends[2], ends[3]}});
    group_box_ = rect_;
    return {};
  }

  Status add_ink() {
    const PdfObject paths = TRY(document_.resolve_entry(annotation_, "InkList"));
    if (paths.is_null()) return {};
    if (paths.as_array() == nullptr) return fail("invalid /InkList");
    if (!is_stroked()) return {};
    for (const PdfObject& path : *paths.as_array()) {
      // Charged for the path itself, as a long list of empty paths would otherwise cost nothing.
      TRY(charge(1));
      const std::vector<double> points = TRY(read_numbers(path));
      if (points.size() % 2 != 0) return fail("invalid /InkList");
      if (points.empty()) continue;
      appearance_.add("m", {points[0], points[1]});
      // Begins at the first point again, so a path of one point still has a segment.
      for (std::size_t i = 0; i < points.size(); i += 2) appearance_.add("l", {points[i], points[i + 1]});
      appearance_.add("S");
    }
    // Grown by half the width, which leaves room for strokes that run along the rectangle's edge.
    group_box_ = inset(rect_, -width_ / 2);
    return {};
  }

  // A sheet of 22 units with a folded corner and three lines, at the top left whatever the rectangle's size.
  Status add_note_icon() {
    // Leaves a unit of room round the sheet for its outline. With the rectangle's top left at
    // (100, 700), the sheet spans 101 to 123 across and 677 to 699 up, and the group box 100 to
    // 124 and 676 to 700.
    const double x = rect_.x0 + 1;
    const double y = rect_.y1 - 23;
    // These replace the width and stroke colour from set_border; the annotation's colour fills the
    // sheet instead.
    appearance_.add("w", {1});
    appearance_.add("G", {0});
    TRY(appearance_.set_color(color_, PaintSide::fill));
    appearance_.add_polyline({{x, y}, {x + 22, y}, {x + 22, y + 16}, {x + 16, y + 22}, {x, y + 22}});
    appearance_.add("b");
    // The fold comes after b, whose fill would cover it.
    stroke({{x + 16, y + 22}, {x + 16, y + 16}, {x + 22, y + 16}});
    for (const double line : {y + 5, y + 9, y + 13}) stroke({{x + 4, line}, {x + 13, line}});
    group_box_ = {x - 1, y - 1, x + 23, y + 23};
    return {};
  }

  PaintContext& context_;
  PdfDocument& document_;
  const PdfObject& annotation_;
  std::string_view subtype_;
  std::size_t numbers_left_ = number_budget;
  Rect rect_;
  AnnotationColor color_;
  double width_ = 0;
  Appearance appearance_;
  std::optional<Rect> group_box_;  // Nothing while there is nothing to paint.
};

}  // namespace

Status synthesize_markup_appearance(PaintContext& context, const PdfObject& annotation) {
  const PdfObject subtype = TRY(context.document().resolve_entry(annotation, "Subtype"));
  if (subtype.as_token() == nullptr) return fail("invalid annotation subtype");
  const std::string_view name = subtype.as_name().value_or("");
  if (!is_text_markup(name) && !is_one_of(name, {"Square", "Circle", "Line", "Ink", "Text"})) return {};
  // The painter keeps a view of the name and a reference to the annotation, so both must live
  // until paint() returns.
  return MarkupPainter(context, annotation, name).paint();
}

}  // namespace vexa::pdf
