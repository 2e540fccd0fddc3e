/*
 * Writes an axial shading as an SVG linear gradient and a path filled with it. StopWriter samples
 * the color function on a grid and halves each segment until straight blends between its stops
 * come close to the function, or the limit on splits is reached. The path is the page box, taken
 * into the frame of the axis, cut to what the shading covers and taken back to the page. The
 * gradient goes first, since the path needs its id.
 */
#include "pdf/svg/svg_gradient.h"

#include <set>

#include "base/number_text.h"

namespace vexa::pdf {
namespace {

constexpr int grid_steps = 256;
// Ends the recursion at a jump, which no halving makes linear. Starting from 1/256, 32 halvings
// leave a segment of 2^-40.
constexpr int max_splits = 32;

class StopWriter {
 public:
  // A segment evaluates the function up to six times: at its two ends, at three points between
  // them and once just past its end.
  StopWriter(SvgOutput& output, const Shading& shading)
      : output_(output), shading_(shading), segment_cost_(6 * (shading_function_cost(shading) + 4)) {}

  Status write() {
    const std::set<double> offsets = TRY(first_offsets());
    // Segments write only the stops after their start, so the very first one is written here.
    TRY(write_stop(0, TRY(eval_shading_function(shading_, 0, Nudge::up))));
    // The grid always gives the offsets 0 and 1, so there is a second element for `to`.
    for (auto from = offsets.begin(), to = std::next(from); to != offsets.end(); from = to++) {
      TRY(write_segment(*from, *to, 0));
    }
    return {};
  }

 private:
  // An even grid, and wherever a function changes its piece.
  Result<std::set<double>> first_offsets() const {
    std::set<double> offsets;
    for (int step = 0; step <= grid_steps; ++step) offsets.insert(static_cast<double>(step) / grid_steps);
    if (shading_.t0 == shading_.t1) return offsets;
    for (const PdfFunction& function : shading_.functions) {
      for (const double input : TRY(function.stitch_bounds())) {
        // In a range from 2 to 6, a bound at 3 has the offset (3 - 2) / (6 - 2) = 0.25. The ends
        // are left out because the grid has them, and the set drops duplicates.
        if (shading_.t0 < input && input < shading_.t1)
          offsets.insert((input - shading_.t0) / (shading_.t1 - shading_.t0));
      }
    }
    return offsets;
  }

  Result<bool> is_linear(double from, double to, const Rgb8& first, const Rgb8& last) const {
    for (const double share : {0.25, 0.5, 0.75}) {
      const Rgb8 color = TRY(eval_shading_function(shading_, from + share * (to - from)));
      for (std::size_t i = 0; i < color.size(); ++i) {
        // A difference of one color level passes. Between 0 and 100 the blend at 0.25 is 25, so 26
        // is accepted and 27 is not.
        if (std::abs(color[i] - ((1 - share) * first[i] + share * last[i])) > 1) return false;
      }
    }
    return true;
  }

  // Writes the stops after `from`, up to `to`; two at one offset make a sharp step.
  Status write_segment(double from, double to, int splits) {
    TRY(output_.work().charge(segment_cost_));
    // Where the function jumps, the nudges pick the colors on the segment's own side of each end,
    // so that a jump at an end does not make the segment look uneven.
    const Rgb8 first = TRY(eval_shading_function(shading_, from, Nudge::up));
    const Rgb8 last = TRY(eval_shading_function(shading_, to, Nudge::down));
    if (!TRY(is_linear(from, to, first, last)) && splits < max_splits) {
      const double middle = (from + to) * 0.5;
      TRY(write_segment(from, middle, splits + 1));
      return write_segment(middle, to, splits + 1);
    }
    TRY(write_stop(to, last));
    const Rgb8 next = TRY(eval_shading_function(shading_, to, Nudge::up));
    // The color with which the next segment starts. If it differs, the second stop at this offset
    // makes the jump.
    return next != last ? write_stop(to, next) : Status{};
  }

  Status write_stop(double offset, const Rgb8& color) {
    return output_.append_limited(
        fmt::format(R"(<stop offset="{}" stop-color="{}"/>)", number_text(offset), svg_rgb_color(color)));
  }

  SvgOutput& output_;
  const Shading& shading_;
  std::uint64_t segment_cost_;
};

// Takes the point (t, s) to shading space: t axis lengths along the axis from its start, and s to its left.
Matrix axis_frame(const Shading& shading) {
  const Point axis = shading.end - shading.start;
  // For an axis from (10, 20) to (10, 120), the point (0.5, 0) lands on (10, 70), halfway along.
  return {axis.x, axis.y, -axis.y, axis.x, shading.start.x, shading.start.y};
}

// What the shading covers of the page, in the axis's frame.
Result<Rect> covered_range(const Shading& shading, const Matrix& to_page, const Rect& page_box) {
  // An axis of no length has no inverse either, so it fails here.
  const Matrix from_page =
      TRY(required(concat_matrix(axis_frame(shading), to_page).inverse(), "singular shading transform"));
  Rect range = page_box.transformed(from_page);
  // Only t is limited, as the colors run endlessly to both sides of the axis. A page box wholly
  // past the end, from 1.2 to 1.5, becomes 1.2 to 1: a negative width, for which write_shading()
  // paints nothing.
  if (!shading.extend_start) range.x0 = std::max(range.x0, 0.0);
  if (!shading.extend_end) range.x1 = std::min(range.x1, 1.0);
  return range;
}

Result<std::uint64_t> write_gradient(SvgOutput& output, const Shading& shading, const Matrix& to_page) {
  const std::uint64_t id = output.take_id();
  const std::string matrix = TRY(format_matrix(to_page));
  TRY(output.append_limited(fmt::format(
      R"svg(<defs><linearGradient id="g{}" gradientUnits="userSpaceOnUse" x1="{}" y1="{}" x2="{}" y2="{}" )svg"
      R"svg(gradientTransform="matrix({})">)svg",
      id, format_real(shading.start.x), format_real(shading.start.y), format_real(shading.end.x),
      format_real(shading.end.y), matrix)));
  // Beyond its ends an SVG gradient goes on with the end colors, which serves an extended shading;
  // for others the filled area stops there.
  TRY(StopWriter(output, shading).write());
  TRY(output.append_limited("</linearGradient></defs>"));
  return id;
}

}  // namespace

Status write_shading(SvgOutput& output, SvgState state, const Shading& shading, const Matrix& to_page,
                     const Rect& page_box) {
  if (shading.kind != Shading::Kind::axial) return fail("unsupported radial shading in SVG");
  const Rect range = TRY(covered_range(shading, to_page, page_box));
  // Leaves before anything is written, so no unused gradient stays in the output.
  if (range.width() <= 0 || shading.color_space.is_invisible()) return {};

  const std::uint64_t id = TRY(write_gradient(output, shading, to_page));
  const std::string area =
      TRY(output.polygon_path_data(range.corners(), concat_matrix(axis_frame(shading), to_page)));
  if (shading.bbox) {
    const std::string box = TRY(output.polygon_path_data(shading.bbox->corners(), to_page));
    // `state` is a copy, so this clip holds for the one element below and not for the caller's
    // later ones.
    state.clip_ids.push_back(TRY(output.write_clip_path(box, FillRule::non_zero)));
  }
  return write_wrapped_element(output, state,
                               fmt::format(R"svg(<path d="{}" fill="url(#g{})" fill-opacity="{}"/>)svg", area,
                                           id, format_real(state.fill_alpha)));
}

}  // namespace vexa::pdf
