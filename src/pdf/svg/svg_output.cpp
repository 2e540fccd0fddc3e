#include "pdf/svg/svg_output.h"

#include "base/number_text.h"

namespace vexa::pdf {
namespace {

// What path data leaves free of the byte limit, for its next command and the element around it.
constexpr std::uint64_t room_for_a_line = 64;
constexpr std::uint64_t room_for_a_curve = 200;

// Writing a number takes about as long as painting this many pixels.
constexpr std::uint64_t pace_per_number = 64;

}  // namespace

Result<std::string> format_numbers(std::initializer_list<double> numbers) {
  std::string text;
  for (const double number : numbers) {
    if (!std::isfinite(number)) return fail("coordinate is not finite");
    if (!text.empty()) text.push_back(' ');
    text += format_real(number);
  }
  return text;
}

Result<std::string> format_matrix(const Matrix& m) { return format_numbers({m.a, m.b, m.c, m.d, m.e, m.f}); }

Result<std::string> format_box(const Rect& box) {
  TRY(format_numbers({box.x0, box.y0, box.width(), box.height()}));
  return fmt::format(R"(x="{}" y="{}" width="{}" height="{}")", format_real(box.x0), format_real(box.y0),
                     format_real(box.width()), format_real(box.height()));
}

std::string svg_rgb_color(const Rgb8& color) {
  return fmt::format("rgb({},{},{})", color[0], color[1], color[2]);
}

std::string_view svg_fill_rule(FillRule rule) { return rule == FillRule::even_odd ? "evenodd" : "nonzero"; }

Status SvgOutput::add_command(std::string& data, char command, std::initializer_list<Point> points) {
  const bool is_curve = command == 'C';
  TRY(work_.charge(is_curve ? 0 : 1));  // A curve pays for being flattened.
  TRY(work_.pace(2 * points.size() * pace_per_number));
  if (data.size() > saturating_sub(byte_limit_, is_curve ? room_for_a_curve : room_for_a_line)) {
    return fail(svg_output_exceeded);
  }
  data.push_back(command);
  for (const Point point : points) data.append(TRY(format_numbers({point.x, point.y}))).push_back(' ');
  return {};
}

Result<std::string> SvgOutput::polygon_path_data(const Path& polygons, const Matrix& transform) {
  std::string data;
  for (std::size_t i = 0; i < polygons.subpath_count(); ++i) {
    const Subpath points = polygons.subpath(i);
    for (const Point& point : points) {
      TRY(add_command(data, &point == points.data() ? 'M' : 'L', {transform.apply(point)}));
    }
    data += "Z ";
  }
  return data;
}

Result<std::string> SvgOutput::polygon_path_data(std::span<const Point> polygon, const Matrix& transform) {
  std::string data;
  for (const Point point : polygon)
    TRY(add_command(data, data.empty() ? 'M' : 'L', {transform.apply(point)}));
  return data + "Z ";
}

void SvgOutput::open_elements(std::size_t count) {
  constexpr std::size_t readable_depth = 256;  // One level short of the deepest that the readers accept.
  // A definition holds the most levels below a group: <defs>, its element, and a path or stop in that.
  constexpr std::size_t deepest_definition = 3;
  depth_ += count;
  too_deep_ = too_deep_ || depth_ + deepest_definition > readable_depth;
}

Result<std::uint64_t> SvgOutput::write_clip_path(std::string_view data, FillRule rule) {
  const std::uint64_t id = take_id();
  TRY(append_limited(fmt::format(
      R"(<defs><clipPath id="c{}" clipPathUnits="userSpaceOnUse"><path d="{}" clip-rule="{}"/></clipPath></defs>)",
      id, data, svg_fill_rule(rule))));
  return id;
}

}  // namespace vexa::pdf
