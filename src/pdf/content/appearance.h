// What the appearances that we make up for annotations and form fields are built from.
#pragma once

#include <initializer_list>
#include <vector>

#include "pdf/content/color_operators.h"
#include "pdf/content/paint_context.h"

namespace vexa::pdf {

enum class Turn { clockwise, anticlockwise };

// One, three or four components; none stands for transparent.
using AnnotationColor = std::vector<double>;

// A list of ordinary content operators, so that devices need to know nothing of annotations.
class Appearance {
 public:
  void add(std::string_view name, std::initializer_list<double> numbers = {});
  void add_polyline(std::initializer_list<Point> points);
  void add_rectangle(const Rect& box);

  // Continues the path from the end of one radius to that of the next.
  void add_quarter_ellipse(Point center, Point from, Point to);

  // From the top, in four quarters. A negative radius counts as 0.
  void add_ellipse(Point center, double radius_x, double radius_y, Turn turn = Turn::clockwise);

  // Anticlockwise, the way round in which form fields draw their round frames and dots.
  void add_circle(Point center, double radius) { add_ellipse(center, radius, radius, Turn::anticlockwise); }

  void clip_to(const Rect& box);

  // A transparent colour adds nothing.
  Status set_color(const AnnotationColor& color, PaintSide side);

  // Fails for a negative length, and when all lengths are zero.
  Status set_dash(const std::vector<double>& lengths);

  // Paints the operators that were added since the last call.
  Status flush(PaintContext& context, const Matrix& transform);

 private:
  std::vector<ContentOperator> operators_;
};

// An annotation's /BS and /Border (ISO 32000-1, 12.5.4), resolved.
struct BorderEntries {
  static Result<BorderEntries> read(PdfDocument& document, const PdfObject& annotation);

  Result<double> width(PdfDocument& document) const;

  // The fourth element of /Border; null when there is none.
  const PdfObject* border_dash() const;

  PdfObject style;
  PdfObject border;
};

// An optional array of at most `limit` finite numbers; null gives none.
Result<std::vector<double>> read_number_list(PdfDocument& document, const PdfObject& value,
                                             std::size_t limit = 256);

// An annotation's /CA, clamped to [0, 1].
Result<double> read_opacity(PdfDocument& document, const PdfObject& annotation);

}  // namespace vexa::pdf
