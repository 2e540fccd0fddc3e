// The `glyf` table: simple and composite outlines.
#include <cmath>

#include "base/geometry.h"
#include "codecs/truetype.h"
#include "codecs/truetype/tables.h"

namespace vexa::codecs {
namespace {

// The outermost glyph has depth 0, so composites may nest down to depth 32 and a glyph at 33
// fails. This also ends a composite that contains itself, if the outline budget does not run out
// first.
constexpr unsigned max_depth = 32;
// Only composites are checked against this. A simple glyph stays within it by its format: the
// largest 16-bit end point, 65535, makes 65,536 points.
constexpr std::size_t max_points = 65536;

// The flags of a point.
constexpr std::uint8_t on_curve = 0x01;
// The next byte tells how many more points have the same flag.
constexpr std::uint8_t repeated = 0x08;

// What differs between reading x and reading y, so that read_glyph_coordinates can serve both.
struct Axis {
  std::uint8_t short_vector;
  // Its meaning depends on short_vector: with it, the sign of a one-byte delta; without it, that
  // the coordinate equals the previous one and takes no bytes.
  std::uint8_t same_or_positive;
  double GlyphPoint::*coordinate;
};
constexpr Axis x_axis{0x02, 0x10, &GlyphPoint::x};
constexpr Axis y_axis{0x04, 0x20, &GlyphPoint::y};

// The flags of a component.
constexpr std::uint16_t args_are_words = 0x0001;
constexpr std::uint16_t args_are_xy_values = 0x0002;
constexpr std::uint16_t round_xy_to_grid = 0x0004;
constexpr std::uint16_t has_scale = 0x0008;
constexpr std::uint16_t more_components = 0x0020;
constexpr std::uint16_t has_x_and_y_scale = 0x0040;
constexpr std::uint16_t has_two_by_two = 0x0080;
constexpr std::uint16_t scaled_component_offset = 0x0800;

// All points in one list, as attachment points count them.
struct FlatOutline {
  std::vector<GlyphPoint> points;
  std::vector<std::size_t> contour_ends;  // One past the last point of each.
};

// Expands the runs to one flag for each point. The bytes 0x09 and 3 become four flags of 0x09: the
// flag itself and three repeats.
Result<Bytes> read_point_flags(ByteReader& reader, std::size_t count) {
  Bytes flags;
  while (flags.size() < count) {
    const std::uint8_t flag = TRY(reader.byte());
    const std::size_t run = flag & repeated ? TRY(reader.byte()) + 1 : 1;
    // A run may fill the list exactly but not pass it. The subtraction cannot wrap, because the
    // loop runs only while there are fewer than `count` flags.
    if (run > count - flags.size()) return fail("invalid repeated point flags");
    flags.insert(flags.end(), run, flag);
  }
  return flags;
}

// 65,536 deltas of 16 bits cannot leave the 32-bit range.
Status read_glyph_coordinates(ByteReader& reader, ByteView flags, Axis axis, std::span<GlyphPoint> points) {
  std::int32_t value = 0;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    const bool same_or_positive = (flags[i] & axis.same_or_positive) != 0;
    if (flags[i] & axis.short_vector) {
      // For x, the byte 5 adds 5 under flag 0x12 and subtracts 5 under 0x02. Flag 0x10 reads
      // nothing and keeps the value, and 0x00 reads a signed 16-bit delta.
      value += TRY(reader.byte()) * (same_or_positive ? 1 : -1);
    } else if (!same_or_positive) {
      value += TRY(reader.be<std::int16_t>());
    }
    points[i].*axis.coordinate = value;
  }
  return {};
}

// The parts are read in the order they are stored: contour ends, instructions, flags, x deltas, y
// deltas. None has an offset of its own, so each must be consumed in full before the next can be
// found.
Result<FlatOutline> read_simple_glyph(ByteReader& reader, std::size_t contour_count) {
  FlatOutline outline;
  std::size_t point_count = 0;
  for (std::size_t i = 0; i < contour_count; ++i) {
    // The file stores the index of the last point. The sum is computed as an int, so 65535 becomes
    // 65536 and does not wrap to 0.
    const std::size_t end = TRY(reader.be<std::uint16_t>()) + 1;
    // Ends must strictly rise, so each contour has at least one point. Ends of 4 and 4 fail.
    if (end <= point_count) return fail("invalid contour end points");
    outline.contour_ends.push_back(point_count = end);
  }
  TRY(reader.skip(TRY(reader.be<std::uint16_t>())));  // The instructions.
  const Bytes flags = TRY(read_point_flags(reader, point_count));
  outline.points.reserve(point_count);
  // The points must exist before the coordinates are read, as read_glyph_coordinates writes to
  // them by index.
  for (const std::uint8_t flag : flags) outline.points.push_back({.on_curve = (flag & on_curve) != 0});
  TRY(read_glyph_coordinates(reader, flags, x_axis, outline.points));
  TRY(read_glyph_coordinates(reader, flags, y_axis, outline.points));
  return outline;
}

struct Component {
  std::uint16_t flags = 0;
  std::uint16_t glyph = 0;
  std::array<std::int32_t, 2> arguments{};  // An offset, or a point of the parent and one of the child.
  Matrix matrix;
};

// Offsets are signed and point numbers are not: the byte 0xFF is -1 as an offset but 255 as a
// point number. The 32-bit result holds either range.
Result<std::int32_t> read_argument(ByteReader& reader, std::uint16_t flags) {
  const bool is_signed = (flags & args_are_xy_values) != 0;
  if (flags & args_are_words) {
    const auto word = TRY(reader.be<std::uint16_t>());
    return is_signed ? static_cast<std::int16_t>(word) : word;
  }
  const std::uint8_t byte = TRY(reader.byte());
  return is_signed ? static_cast<std::int8_t>(byte) : byte;
}

// A signed number with 14 fraction bits, from -2 to just below 2: 0x4000 is 1.0 and 0xC000 is
// -1.0.
Result<double> read_f2dot14(ByteReader& reader) { return TRY(reader.be<std::int16_t>()) / 16384.0; }

// The flags decide how many bytes follow, so they come first. If several scale flags are set, the
// first one tested wins; with none, the matrix stays as constructed.
Result<Component> read_component(ByteReader& reader) {
  Component component;
  component.flags = TRY(reader.be<std::uint16_t>());
  component.glyph = TRY(reader.be<std::uint16_t>());
  for (std::int32_t& argument : component.arguments) argument = TRY(read_argument(reader, component.flags));
  Matrix& matrix = component.matrix;
  if (component.flags & has_scale) {
    matrix.a = matrix.d = TRY(read_f2dot14(reader));
  } else if (component.flags & has_x_and_y_scale) {
    for (double* entry : {&matrix.a, &matrix.d}) *entry = TRY(read_f2dot14(reader));
  } else if (component.flags & has_two_by_two) {
    for (double* entry : {&matrix.a, &matrix.b, &matrix.c, &matrix.d}) *entry = TRY(read_f2dot14(reader));
  }
  return component;
}

Point position_of(const GlyphPoint& point) { return {point.x, point.y}; }

// Gives the shift to add after the component's matrix: either the stored offset, or the one that
// lays a point of the child on a point of the parent. With the parent's point at (100, 50) and the
// child's at (20, 10) after the matrix, it is (80, 40).
Result<Point> component_offset(const Component& component, const FlatOutline& parent,
                               const FlatOutline& child) {
  const auto [first, second] = component.arguments;
  if (component.flags & args_are_xy_values) {
    const Point offset{static_cast<double>(first), static_cast<double>(second)};
    return component.flags & scaled_component_offset ? component.matrix.apply(offset) : offset;
  }
  // Point numbers were read as unsigned, so only the upper bound needs a test. The first component
  // has an empty parent and cannot attach by points.
  if (first >= std::ssize(parent.points)) return fail("invalid parent attachment point");
  if (second >= std::ssize(child.points)) return fail("invalid child attachment point");
  return position_of(parent.points[first]) - component.matrix.apply(position_of(child.points[second]));
}

// Reads a glyph and, through mutual recursion of read and read_composite_glyph, its components.
// One budget covers the whole tree.
class GlyphReader {
 public:
  GlyphReader(const TrueTypeFont& font, std::uint64_t outline_budget)
      : font_(font), budget_(outline_budget) {}

  // Each call spends one unit of the budget, even for an empty glyph, and a component used twice
  // is paid for twice. This bounds the work where small composites fan out widely.
  Result<FlatOutline> read(std::uint16_t glyph, unsigned depth) {
    if (depth > max_depth || glyph >= font_.num_glyphs || budget_ == 0)
      return fail("glyph exceeds outline budget");
    --budget_;
    // Parsing has shown that the offsets ascend within `glyf`.
    const std::uint32_t start = truetype::glyph_offset(font_.loca, font_.long_loca_offsets, glyph);
    // The entry after the last glyph exists, since parse_truetype requires one more `loca` entry
    // than there are glyphs.
    const std::uint32_t end = truetype::glyph_offset(font_.loca, font_.long_loca_offsets, glyph + 1);
    if (start == end) return FlatOutline{};

    // The reader sees only this glyph's bytes, so a damaged record fails as truncated and does not
    // run into the next glyph.
    ByteReader reader(font_.glyf.subspan(start, end - start), truetype::truncated);
    const auto contour_count = TRY(reader.be<std::int16_t>());
    TRY(reader.skip(8));  // The bounding box.
    if (contour_count == 0) return FlatOutline{};
    return contour_count > 0 ? read_simple_glyph(reader, contour_count) : read_composite_glyph(reader, depth);
  }

 private:
  Result<FlatOutline> read_composite_glyph(ByteReader& reader, unsigned depth) {
    FlatOutline outline;
    Component component;
    do {
      component = TRY(read_component(reader));
      const FlatOutline child = TRY(read(component.glyph, depth + 1));
      // Must precede the appending below: attachment points of the parent count only the
      // components placed before this one.
      Point offset = TRY(component_offset(component, outline, child));
      // Halves round away from zero, so 10.5 becomes 11 and -10.5 becomes -11.
      if (component.flags & round_xy_to_grid) offset = {std::round(offset.x), std::round(offset.y)};
      if (outline.points.size() + child.points.size() > max_points) return fail("glyph exceeds point budget");

      // The child counts its ends from its own first point, so they shift by the points already
      // present: after 10 points, ends of 4 and 8 become 14 and 18. This has to happen before the
      // child's points are added.
      for (const std::size_t end : child.contour_ends)
        outline.contour_ends.push_back(outline.points.size() + end);
      for (const GlyphPoint& point : child.points) {
        const Point placed = component.matrix.apply(position_of(point)) + offset;
        outline.points.push_back({placed.x, placed.y, point.on_curve});
      }
    } while (component.flags & more_components);
    return outline;
  }

  const TrueTypeFont& font_;
  std::uint64_t budget_;
};

}  // namespace

// Cuts the flat list into contours, each starting where the last one ended: ends of 4 and 7 give
// points 0 to 3 and 4 to 6. A glyph without contours gives an empty outline, not a failure.
Result<GlyphOutline> read_truetype_glyph(const TrueTypeFont& font, std::uint16_t glyph,
                                         std::uint64_t outline_budget) {
  const FlatOutline flat = TRY(GlyphReader(font, outline_budget).read(glyph, 0));
  GlyphOutline outline;
  const GlyphPoint* start = flat.points.data();
  for (const std::size_t end : flat.contour_ends) {
    outline.emplace_back(start, flat.points.data() + end);
    start = flat.points.data() + end;
  }
  return outline;
}

}  // namespace vexa::codecs
