// The clipping region (ISO 32000-1, 8.5.4), as a set of samples.
#pragma once

#include <functional>
#include <memory>

#include "pdf/raster/scan_converter.h"

namespace vexa::pdf {

// A rectangle, and within it the spans of each line unless it is whole. Copies share the spans.
class Clip {
 public:
  // Gives the spans of successive lines, in order and apart.
  using LineSource = std::function<Result<std::span<const Span>>()>;

  explicit Clip(const PixelBox& pixels);

  // The pixels that have a sample in the rectangle.
  PixelBox box() const;

  Result<Clip> intersected(const Path& path, FillRule rule, Sampling sampling, WorkBudget& work) const;

  // `next_line` is asked for every line of `area`, and has no span outside it.
  Result<Clip> intersected(const PixelBox& area, const LineSource& next_line, WorkBudget& work) const;

  // Writes how much, from 0 to 255, the clip leaves of each pixel of a run that begins at (x, y).
  void cover_run(int x, int y, std::span<std::uint8_t> coverage) const;

 private:
  struct Lines;

  // Calls `visit` with each part of `span` that is inside the clip.
  template <typename Visit>
  void for_each_part(int line, Span span, Visit visit) const;

  PixelBox samples_;  // In samples, not pixels.
  std::shared_ptr<const Lines> lines_;
};

// The union of the glyphs that a text object adds to the clip (ISO 32000-1, 9.3.6).
class TextClip {
 public:
  explicit TextClip(const PoolRef& pool) : spans_(pool) {}

  Status add_glyph(const Path& outline, Sampling sampling, const PixelBox& canvas, WorkBudget& work);
  Result<Clip> applied_to(const Clip& clip, WorkBudget& work) &&;

 private:
  struct LineSpan {
    int line = 0;
    Span span;
  };

  PooledVector<LineSpan> spans_;
};

}  // namespace vexa::pdf
