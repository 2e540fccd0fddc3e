// The text of one SVG page, and how numbers, colours and outlines are written in it.
#pragma once

#include <initializer_list>
#include <string>

#include "base/bounded_buffer.h"
#include "pdf/color/device_color.h"
#include "pdf/paint/path.h"
#include "pdf/paint/work_budget.h"

namespace vexa::pdf {

inline constexpr std::string_view svg_output_exceeded = "SVG byte limit exceeded";

// The numbers, to six decimals and separated by blanks. Fails for one that is not finite.
Result<std::string> format_numbers(std::initializer_list<double> numbers);
Result<std::string> format_matrix(const Matrix& matrix);

// The attributes x, y, width and height.
Result<std::string> format_box(const Rect& box);

std::string svg_rgb_color(const Rgb8& color);
std::string_view svg_fill_rule(FillRule rule);

class SvgOutput {
 public:
  SvgOutput(std::uint64_t byte_limit, WorkBudget work)
      : text_(byte_limit, svg_output_exceeded), byte_limit_(byte_limit), work_(std::move(work)) {}

  std::uint64_t byte_limit() const { return byte_limit_; }
  WorkBudget& work() { return work_; }

  // Writes the whole piece or nothing. Once the document has grown too deep to be read, nothing more is
  // written: the page will be a picture instead.
  Status append_limited(std::string_view piece) { return too_deep_ ? Status{} : text_.append(piece); }

  // Counts the elements left open around what comes next. The usual XML readers refuse a document whose
  // elements nest more than 257 deep.
  void open_elements(std::size_t count);
  void close_elements(std::size_t count) { depth_ -= std::min(count, depth_); }
  bool too_deep() const { return too_deep_; }

  // For the next clip path, gradient or mask.
  std::uint64_t take_id() { return next_id_++; }

  // Adds "M", "L" or "C" with its points to path data, unless that has already grown too long to be written.
  Status add_command(std::string& data, char command, std::initializer_list<Point> points);

  // Each subpath as a closed polygon.
  Result<std::string> polygon_path_data(const Path& polygons, const Matrix& transform);
  Result<std::string> polygon_path_data(std::span<const Point> polygon, const Matrix& transform);

  // Defines a clip path, and returns its id.
  Result<std::uint64_t> write_clip_path(std::string_view data, FillRule rule);

  Bytes take() && { return std::move(text_).take(); }

 private:
  BoundedBuffer text_;
  std::uint64_t byte_limit_;
  WorkBudget work_;
  std::uint64_t next_id_ = 0;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace vexa::pdf
