/*
 * Turns a path into spans of samples, line by line from top to bottom. Creation lists the edges
 * that cross the box's lines, sorted by their first line. For each line, the active edges give
 * crossings packed into integers, and sorting these and adding up their winding numbers gives the
 * spans. The lines must be taken in order, since edges that have ended are dropped for good.
 */
#include "pdf/raster/scan_converter.h"

namespace vexa::pdf {
namespace {

// A crossing is the first sample whose winding number it changes, followed by two flags. So packed, crossings
// sort from left to right, and first among equals are those that lie exactly on the sample before.
constexpr std::uint32_t downward_flag = 1;
constexpr std::uint32_t between_samples_flag = 2;
constexpr int flag_bits = 2;

// How many samples along an axis share one deciding point.
int stride_of(Sampling sampling) { return sampling == Sampling::pixel_centres ? samples_per_side : 1; }

}  // namespace

int first_sample_from(double position, Sampling sampling) {
  const int stride = stride_of(sampling);
  const int points_per_pixel = samples_per_side / stride;
  // Sample i has its deciding point where this equals i + 1. For four points a pixel, 1.125 gives
  // exactly 5 and so sample 4, while 1.2 gives 5.3 and so sample 5.
  const double point = std::clamp<double>(position, 0, max_canvas_side) * points_per_pixel + 0.5;
  const int after = saturating_cast<int>(point);
  return (after == point ? after - 1 : after) * stride;
}

Result<ScanConverter> ScanConverter::create(const Path& path, FillRule rule, Sampling sampling,
                                            const PixelBox& limit, WorkBudget& work) {
  ScanConverter converter(rule, sampling, work.pool());
  if (path.empty()) return converter;
  const std::size_t points = path.points().size();
  TRY(work.pace(points));
  converter.box_ = enclosing_pixels(TRY(bounding_box(path.points())), limit);
  if (converter.box_.empty()) return converter;

  // A subpath of n points has n edges with the closing one, an edge crosses a line at most once,
  // and a span takes a crossing to end it. So one of each per point is enough, and the vectors
  // never outgrow this reservation.
  TRY(converter.memory_.resize(points * (sizeof(Edge) + sizeof(std::uint32_t) + sizeof(Span))));
  converter.edges_.reserve(points);
  converter.crossings_.reserve(points);
  converter.spans_.reserve(points);
  for (std::size_t i = 0; i < path.subpath_count(); ++i) {
    const Subpath subpath = path.subpath(i);
    for (std::size_t k = 1; k < subpath.size(); ++k) converter.add_edge(subpath[k - 1], subpath[k]);
    converter.add_edge(subpath.back(), subpath.front());
  }
  std::ranges::sort(converter.edges_, {}, &Edge::first_line);
  converter.line_ = converter.box_.y0 * samples_per_side;
  return converter;
}

void ScanConverter::add_edge(Point from, Point to) {
  const int first =
      std::max(first_sample_from(std::min(from.y, to.y), sampling_), box_.y0 * samples_per_side);
  const int end = std::min(first_sample_from(std::max(from.y, to.y), sampling_), box_.y1 * samples_per_side);
  if (first < end && from.y != to.y) edges_.push_back({from, to - from, first, end});
}

std::span<const Span> ScanConverter::next_line() {
  const int line = line_++;
  // With pixel centres, the spans found for a pixel's first line serve for its other three as
  // well. This works because the first line of the box is a multiple of 4.
  if (sampling_ != Sampling::pixel_centres || line % samples_per_side == 0) {
    find_crossings(line);
    collect_spans();
  }
  return spans_;
}

void ScanConverter::find_crossings(int line) {
  while (first_waiting_ < edges_.size() && edges_[first_waiting_].first_line <= line) ++first_waiting_;

  const int stride = stride_of(sampling_);
  const double points_per_pixel = stride == 1 ? samples_per_side : 1;
  const double y = (line + 0.5 * stride) / samples_per_side;
  // Crossings beyond the box are moved to its sides rather than dropped, as their winding still
  // counts for the samples inside.
  const double least = box_.x0 * points_per_pixel + 0.5;
  const double most = box_.x1 * points_per_pixel + 0.5;
  crossings_.clear();
  for (std::size_t i = first_active_; i < first_waiting_; ++i) {
    Edge& edge = edges_[i];
    if (edge.end_line <= line) {
      // The first active edge, already dealt with on this line, moves into the slot of the ended
      // one, and the active range shrinks from the front. This upsets the order of the edges,
      // which does no harm as the crossings are sorted afterwards.
      edge = edges_[first_active_++];
      continue;
    }
    const double x = edge.extent.x * ((y - edge.start.y) / edge.extent.y) + edge.start.x;
    // This order of comparisons also brings a NaN into range, so that the conversion is defined.
    const double point = std::min(most, std::max(least, x * points_per_pixel + 0.5));
    const auto after = static_cast<std::uint32_t>(point);
    const bool on_sample = after == point;
    const std::uint32_t flags = (edge.extent.y > 0 ? downward_flag : 0) |
                                (on_sample && sampling_ == Sampling::fill ? 0 : between_samples_flag);
    // A crossing exactly on sample 4 has point 5. For a fill it is stored as 5 without the flag,
    // so that sample 4 is inside on either edge; otherwise as 4 with the flag, so that sample 4 is
    // inside only on a left edge.
    const std::uint32_t first = on_sample && sampling_ != Sampling::fill ? after - 1 : after;
    // Fits 32 bits: a canvas side has at most 2^28 samples, and the flags take two bits more.
    crossings_.push_back((first * stride) << flag_bits | flags);
  }
  std::ranges::sort(crossings_);
}

void ScanConverter::collect_spans() {
  // One bit tests for an odd winding number, and all bits test for any that is not zero.
  const std::int64_t inside_bits = rule_ == FillRule::even_odd ? 1 : -1;
  std::int64_t winding = 0;
  int begin = 0;
  spans_.clear();
  for (const std::uint32_t crossing : crossings_) {
    const auto sample = static_cast<int>(crossing >> flag_bits);
    // While outside, each crossing starts a new span. Without the flag it lies on the sample
    // before, which belongs to the span too.
    if ((winding & inside_bits) == 0) begin = (crossing & between_samples_flag) != 0 ? sample : sample - 1;
    winding += (crossing & downward_flag) != 0 ? 1 : -1;
    if ((winding & inside_bits) == 0) add_span({begin, sample});
  }
}

void ScanConverter::add_span(Span span) {
  // Spans that touch or overlap become one, which keeps them apart as next_line() promises: 4 to 9
  // and 8 to 12 give 4 to 12. The crossings are sorted, so the new end is never before the old
  // one. An empty span that touches nothing is dropped.
  if (!spans_.empty() && span.begin <= spans_.back().end) {
    spans_.back().end = span.end;
  } else if (span.begin < span.end) {
    spans_.push_back(span);
  }
}

}  // namespace vexa::pdf
