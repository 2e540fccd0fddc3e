/*
 * Keeps a clip as a rectangle of samples and, where that is not enough, a sorted list of spans for
 * each line. Narrowing builds a new clip and leaves the old one as it was. An upright rectangle
 * merely shrinks the rectangle, while other paths are scan converted and cut line by line against
 * the current clip. Glyphs are first gathered in any order, then sorted, merged and sent through
 * that same line-by-line cut. A run's coverage comes from counting the samples that survive.
 */
#include "pdf/raster/clip.h"

#include <bit>

namespace vexa::pdf {
namespace {

constexpr std::uint64_t work_per_point = 64;

PixelBox in_samples(const PixelBox& pixels) {
  return {pixels.x0 * samples_per_side, pixels.y0 * samples_per_side, pixels.x1 * samples_per_side,
          pixels.y1 * samples_per_side};
}

// Rounds outwards, so a pixel with a single sample inside is kept. With 4 samples per side,
// samples 3 up to 9 would become pixels 0 up to 3.
PixelBox in_pixels(const PixelBox& samples) {
  const auto round_up = [](int sample) { return (sample + samples_per_side - 1) / samples_per_side; };
  return {samples.x0 / samples_per_side, samples.y0 / samples_per_side, round_up(samples.x1),
          round_up(samples.y1)};
}

std::uint64_t sorting_work(std::size_t count) { return count * std::bit_width(count); }

// The charge follows the conversion because it depends on the crossings counted there. The extra 1
// makes a line without crossings cost something too.
Result<std::span<const Span>> next_charged_line(ScanConverter& converter, WorkBudget& work) {
  const std::span<const Span> spans = converter.next_line();
  TRY(work.charge(1 + sorting_work(converter.crossing_count())));
  return spans;
}

}  // namespace

struct Clip::Lines {
  Lines(int first, const PoolRef& pool) : first_line(first), ends(pool), spans(pool) {}

  std::span<const Span> at(int line) const {
    const std::size_t index = line - first_line;
    // A line begins where the one before it ended. With ends of 2, 2 and 5, the second line is
    // empty and the third has spans 2 to 4. The index is not checked, so the line must be one that
    // was stored.
    const std::size_t begin = index == 0 ? 0 : ends[index - 1];
    return spans.items().subspan(begin, ends[index] - begin);
  }

  int first_line;
  PooledVector<std::size_t> ends;  // Where each line's spans end.
  PooledVector<Span> spans;
};

Clip::Clip(const PixelBox& pixels) : samples_(in_samples(pixels)) {}

PixelBox Clip::box() const { return in_pixels(samples_); }

template <typename Visit>
void Clip::for_each_part(int line, Span span, Visit visit) const {
  // The rectangle is tested before the spans are looked up. It never reaches past the stored
  // lines, which is what keeps the lookup in range.
  span = {std::max(span.begin, samples_.x0), std::min(span.end, samples_.x1)};
  if (line < samples_.y0 || line >= samples_.y1 || span.begin >= span.end) return;
  if (!lines_) return visit(span);
  const std::span<const Span> own = lines_->at(line);
  // Spans are sorted and apart, so their ends ascend and can be searched. For spans 0-4 and 6-9, a
  // query of 4-8 skips the first, whose end is exclusive, and yields 6-8.
  for (auto it = std::ranges::upper_bound(own, span.begin, {}, &Span::end);
       it != own.end() && it->begin < span.end; ++it) {
    visit(Span{std::max(span.begin, it->begin), std::min(span.end, it->end)});
  }
}

Result<Clip> Clip::intersected(const Path& path, FillRule rule, Sampling sampling, WorkBudget& work) const {
  TRY(work.charge(work_per_point * path.points().size()));
  if (const std::optional<Rect> rect = as_upright_rectangle(path)) {
    // The copy still shares any spans; those that now stick out of the smaller rectangle are
    // trimmed when they are read.
    Clip result = *this;
    result.samples_ =
        intersect(samples_, {first_sample_from(rect->x0, sampling), first_sample_from(rect->y0, sampling),
                             first_sample_from(rect->x1, sampling), first_sample_from(rect->y1, sampling)});
    return result;
  }
  ScanConverter converter = TRY(ScanConverter::create(path, rule, sampling, box(), work));
  return intersected(
      converter.box(), [&] { return next_charged_line(converter, work); }, work);
}

Result<Clip> Clip::intersected(const PixelBox& area, const LineSource& next_line, WorkBudget& work) const {
  const PixelBox samples = in_samples(area);
  auto lines = std::make_shared<Lines>(samples.y0, work.pool());
  TRY(lines->ends.reserve(area.height() * samples_per_side));
  for (int line = samples.y0; line < samples.y1; ++line) {
    const std::size_t before = lines->spans.size();
    // The visitor cannot return early from this function, so the first failure is held here and
    // later parts are dropped until it can be passed on.
    Status stored;
    for (const Span span : TRY(next_line())) {
      for_each_part(line, span, [&](Span part) {
        if (stored) stored = lines->spans.push_back(part);
      });
    }
    TRY(std::move(stored));
    TRY(work.charge(1 + lines->spans.size() - before));
    // An end is stored even for an empty line, since lines are found by their position in this
    // list.
    TRY(lines->ends.push_back(lines->spans.size()));
  }
  Clip result = *this;
  result.samples_ = intersect(samples_, samples);
  // The new spans were already cut against the old ones, so they can replace them outright.
  result.lines_ = std::move(lines);
  return result;
}

void Clip::cover_run(int x, int y, std::span<std::uint8_t> coverage) const {
  const PixelBox run = in_samples({x, y, x + static_cast<int>(coverage.size()), y + 1});
  // Without spans the clip is one rectangle, so the run's first and last samples being inside
  // proves that all of it is.
  if (!lines_ && samples_.contains(run.x0, run.y0) && samples_.contains(run.x1 - 1, run.y1 - 1)) {
    std::ranges::fill(coverage, std::uint8_t{255});
    return;
  }
  std::ranges::fill(coverage, std::uint8_t{0});
  for (int line = run.y0; line < run.y1; ++line) {
    for_each_part(line, {run.x0, run.x1}, [&](Span part) { count_samples(coverage.data(), x, part); });
  }
  // Turns a count of samples into 0 to 255, rounded to nearest. With 16 samples per pixel, 8 of
  // them would give (2040 + 8) / 16 = 128.
  for (std::uint8_t& count : coverage) count = (count * 255 + samples_per_pixel / 2) / samples_per_pixel;
}

Status TextClip::add_glyph(const Path& outline, Sampling sampling, const PixelBox& canvas, WorkBudget& work) {
  TRY(work.charge(work_per_point * outline.points().size()));
  ScanConverter converter = TRY(ScanConverter::create(outline, FillRule::non_zero, sampling, canvas, work));
  const PixelBox samples = in_samples(converter.box());
  for (int line = samples.y0; line < samples.y1; ++line) {
    for (const Span span : TRY(next_charged_line(converter, work))) TRY(spans_.push_back({line, span}));
  }
  return {};
}

Result<Clip> TextClip::applied_to(const Clip& clip, WorkBudget& work) && {
  // Text without any painted sample leaves an empty clip, not the old clip unchanged.
  if (spans_.empty()) return Clip(PixelBox{});
  const std::span<LineSpan> spans = spans_.items();
  TRY(work.charge(sorting_work(spans.size())));
  // Merging reads the spans once from front to back, so they must be ordered by line and then by
  // beginning.
  std::ranges::sort(spans, {}, [](const LineSpan& item) { return std::pair(item.line, item.span.begin); });

  PixelBox samples{spans.front().span.begin, spans.front().line, 0, spans.back().line + 1};
  for (const LineSpan& item : spans) {
    samples.x0 = std::min(samples.x0, item.span.begin);
    samples.x1 = std::max(samples.x1, item.span.end);
  }
  const PixelBox area = in_pixels(samples);

  std::vector<Span> merged;
  auto next = spans.begin();
  // The area is rounded out to whole pixels, so the first lines may precede the first span; they
  // come out empty.
  int line = area.y0 * samples_per_side;
  const auto merge_line = [&]() -> Result<std::span<const Span>> {
    merged.clear();
    for (; next != spans.end() && next->line == line; ++next) {
      // Spans that touch are joined, as 0-4 and 4-7 into 0-7. Taking the greater end keeps 0-9
      // whole when 2-5 follows it.
      if (merged.empty() || next->span.begin > merged.back().end) merged.push_back(next->span);
      merged.back().end = std::max(merged.back().end, next->span.end);
    }
    ++line;
    return merged;
  };
  return clip.intersected(area, merge_line, work);
}

}  // namespace vexa::pdf
