// Finds which of the 4 x 4 point samples of each pixel lie inside a path.
//
// Sample (i, j) is at ((i + 0.5) / 4, (j + 0.5) / 4) in pixels. A row of samples is called a line.
#pragma once

#include <span>
#include <vector>

#include "pdf/paint/path.h"
#include "pdf/raster/pixel_box.h"

namespace vexa::pdf {

inline constexpr int samples_per_side = 4;
inline constexpr int samples_per_pixel = samples_per_side * samples_per_side;

// The samples of a line from `begin` up to `end`.
struct Span {
  int begin = 0;
  int end = 0;
};

enum class Sampling {
  fill,           // A sample on a left or a right edge is inside.
  clip,           // One on a left edge is inside, one on a right edge is not.
  pixel_centres,  // As `clip`, but a pixel's centre decides for all its samples.
};

// The first sample, along either axis, whose deciding point is not before a position. Clamped to any canvas.
int first_sample_from(double position, Sampling sampling);

// Adds a span to the counts of samples in a run of pixels that begins with the span's line at pixel `left`.
// The span must not be empty, and must lie within the run.
inline void count_samples(std::uint8_t* counts, int left, Span span) {
  const unsigned begin = span.begin - left * samples_per_side;
  const unsigned last = span.end - 1 - left * samples_per_side;
  for (std::size_t x = begin / samples_per_side; x < last / samples_per_side; ++x)
    counts[x] += samples_per_side;
  counts[last / samples_per_side] += last % samples_per_side + 1;
  counts[begin / samples_per_side] -= begin % samples_per_side;
}

class ScanConverter {
 public:
  // Every subpath counts as closed. Fails for a coordinate that is not finite.
  static Result<ScanConverter> create(const Path& path, FillRule rule, Sampling sampling,
                                      const PixelBox& limit, WorkBudget& work);

  // The pixels of `limit` that the path may cover.
  const PixelBox& box() const { return box_; }
  std::size_t edge_count() const { return edges_.size(); }

  // How many edges the last line crossed.
  std::size_t crossing_count() const { return crossings_.size(); }

  // The spans of each line of box() in turn, in order and apart. They are valid until the next call.
  std::span<const Span> next_line();

 private:
  struct Edge {
    Point start;
    Point extent;
    int first_line = 0;
    int end_line = 0;
  };

  ScanConverter(FillRule rule, Sampling sampling, const PoolRef& pool)
      : rule_(rule), sampling_(sampling), memory_(pool) {}

  void add_edge(Point from, Point to);
  void find_crossings(int line);
  void collect_spans();
  void add_span(Span span);

  FillRule rule_;
  Sampling sampling_;
  PoolReservation memory_;
  PixelBox box_;
  int line_ = 0;

  // Sorted by first line at the start. Those from first_active_ up to first_waiting_ are active.
  std::vector<Edge> edges_;
  std::size_t first_active_ = 0;
  std::size_t first_waiting_ = 0;

  std::vector<std::uint32_t> crossings_;
  std::vector<Span> spans_;
};

}  // namespace vexa::pdf
