/*
 * Walks the headers of a JPEG 2000 codestream without decoding it, checks them against the image
 * dictionary and estimates the memory that the decoder will need. Surveyor reads the size segment,
 * then the main header, then each tile-part, collecting the tiles seen, the number of segments,
 * the highest layer count and the distinct coding styles. decoder_bytes() turns those totals into
 * the estimate, so it must run last. The result also holds the codestream, cut off after its last
 * tile-part.
 */
#include "pdf/images/jpx_codestream.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "base/arithmetic.h"
#include "base/byte_reader.h"

namespace vexa::pdf {
namespace {

constexpr std::string_view malformed = "malformed JPEG 2000 codestream";

enum Marker : std::uint16_t {
  start_of_codestream = 0xFF4F,
  image_and_tile_size = 0xFF51,
  default_coding_style = 0xFF52,
  component_coding_style = 0xFF53,
  start_of_tile_part = 0xFF90,
  start_of_data = 0xFF93,
};

// CAP, TLM, PLM, PLT, CPF, QCD, QCC, RGN, POC, PPM, PPT, CRG and COM. The decoder searches the inside of a
// segment that it does not know, where it might find a coding style that we have not seen; so there must be
// no others.
constexpr std::array<std::uint16_t, 13> harmless_markers = {
    0xFF50, 0xFF55, 0xFF57, 0xFF58, 0xFF59, 0xFF5C, 0xFF5D, 0xFF5E, 0xFF5F, 0xFF60, 0xFF61, 0xFF63, 0xFF64};

constexpr std::uint64_t max_tiles = 65535;
constexpr std::size_t max_levels = 32;
// Bounds both the set of styles and the time that the estimate spends going through it.
constexpr std::size_t max_coding_styles = 256;
constexpr std::uint64_t max_passes = 100;  // Of one code-block.

// The sizes of OpenJPEG 2.5's records, rounded up.
constexpr std::uint64_t fixed_bytes = 256 << 10;
constexpr std::uint64_t tile_bytes = 14 << 10;
constexpr std::uint64_t marker_bytes = 48;
constexpr std::uint64_t precinct_bytes = 256;
constexpr std::uint64_t code_block_bytes = 512;
constexpr std::uint64_t contribution_bytes = 64;
constexpr std::uint64_t packet_bytes = 2;
constexpr std::uint64_t sample_bytes = 4;
constexpr std::uint64_t wavelet_line_bytes = 64;

// A size as two powers of two.
struct Exponents {
  int x = 0;
  int y = 0;

  // The order has no meaning of its own. It lets coding styles be kept in a set, where equal ones
  // collapse into one.
  auto operator<=>(const Exponents&) const = default;  // NOLINT(modernize-use-nullptr)
};

struct CodingStyle {
  Exponents code_block;
  bool splits_passes = false;
  std::vector<Exponents> precincts;  // For each resolution, the lowest first.

  auto operator<=>(const CodingStyle&) const = default;  // NOLINT(modernize-use-nullptr)
};

Result<CodingStyle> read_coding_style(ByteReader& reader, bool has_precincts) {
  constexpr int bypass_or_terminate_all = 0x05;
  CodingStyle style;
  const std::size_t levels = TRY(reader.byte());
  // The stored exponents are 2 too low: a 4 stands for 6, which is a code-block 64 samples wide.
  style.code_block.x = (TRY(reader.byte()) & 0xF) + 2;
  style.code_block.y = (TRY(reader.byte()) & 0xF) + 2;
  style.splits_passes = (TRY(reader.byte()) & bypass_or_terminate_all) != 0;
  TRY(reader.skip(1));
  // This also keeps the shift in cells_in_tile() in range: at most 32 halvings plus an exponent of
  // at most 15 is 47, well below 64.
  if (levels > max_levels) return fail(malformed);
  for (std::size_t resolution = 0; resolution <= levels; ++resolution) {
    // One byte holds both exponents, the horizontal one in its low half. Without explicit
    // precincts both are 15, a size of 32768.
    const int both = has_precincts ? TRY(reader.byte()) : 0xFF;
    style.precincts.push_back({both & 0xF, both >> 4});
  }
  return style;
}

class Surveyor {
 public:
  Surveyor(ByteView codestream, const JpxShape& shape, const StopTest& stop)
      : codestream_(codestream), reader_(codestream, malformed), shape_(shape), pacer_(stop) {}

  // Can be called only on a temporary, since it uses up the reader and adds to the totals.
  Result<JpxSurvey> survey() && {
    if (TRY(reader_.be<std::uint16_t>()) != start_of_codestream || !next_is(reader_, image_and_tile_size)) {
      return fail(malformed);
    }
    // Must come first: it sets up the tiles that the tile-parts are checked against.
    TRY(read_size(TRY(read_segment(reader_))));
    while (!next_is(reader_, start_of_tile_part)) TRY(read_header_segment(reader_));
    while (next_is(reader_, start_of_tile_part)) TRY(read_tile_part());

    // The decoder would leave them black.
    if (std::ranges::count(tiles_seen_, false) != 0) return fail("JPEG 2000 tiles are missing");
    // The reader stands behind the last tile-part. Two more bytes leave room for the end marker,
    // if there is one, and whatever follows is dropped.
    return JpxSurvey{codestream_.first(std::min(codestream_.size(), reader_.position() + 2)),
                     decoder_bytes()};
  }

 private:
  // Takes the reader by value, so that peeking does not move the caller's. At the end of the data
  // the 0 matches no marker.
  static bool next_is(ByteReader reader, Marker marker) {
    return reader.be<std::uint16_t>().value_or(0) == marker;
  }

  Result<ByteReader> read_segment(ByteReader& reader) {
    TRY(pacer_.advance());
    ++segments_;
    TRY(reader.skip(2));
    const std::uint16_t length = TRY(reader.be<std::uint16_t>());
    if (length < 2) return fail(malformed);
    // The length counts its own two bytes but not the marker, hence the 2 taken off. The caller
    // gets a reader confined to this segment, while its own moves past it.
    return ByteReader(TRY(reader.bytes(length - 2)), malformed);
  }

  Status read_size(ByteReader segment) {
    TRY(segment.skip(2));
    std::array<std::uint64_t, 8> fields{};
    for (std::uint64_t& field : fields) field = TRY(segment.be<std::uint32_t>());
    const auto [width, height, x, y, tile_width, tile_height, tile_x, tile_y] = fields;
    const JpxShape declared{width, height, TRY(segment.be<std::uint16_t>())};
    // The origin must be 0, so that the stored extents are the true width and height.
    if (declared != shape_ || x != 0 || y != 0)
      return fail("JPEG 2000 data differs from its image dictionary");
    for (std::uint64_t component = 0; component < shape_.components; ++component) {
      const ByteView format = TRY(segment.bytes(3));
      // The second and third bytes are the subsampling steps. Both must be 1, so that each
      // component has a sample for every pixel.
      if (format[0] != jpx_unsigned_8_bits || format[1] != 1 || format[2] != 1) {
        return fail("unsupported JPEG 2000 samples");
      }
    }
    if (tile_width == 0 || tile_height == 0 || tile_x != 0 || tile_y != 0) return fail(malformed);
    // Tiles may be declared larger than the image, but no more than the image is decoded. Without
    // the limit a small image could be charged for a huge tile.
    tile_width_ = std::min(tile_width, width);
    tile_height_ = std::min(tile_height, height);
    // Tiles at the right and bottom edges may be partial: a width of 1000 in tiles of 256 needs 4
    // columns.
    const std::uint64_t tiles = ceil_div(width, tile_width) * ceil_div(height, tile_height);
    if (tiles > max_tiles) return fail(malformed);
    tiles_seen_.resize(tiles);
    return {};
  }

  // Serves both the main header and those of tile-parts, so styles set for a single tile are
  // counted too.
  Status read_header_segment(ByteReader& reader) {
    const std::uint16_t marker = TRY(ByteReader(reader).be<std::uint16_t>());
    ByteReader segment = TRY(read_segment(reader));
    // The binary search needs the list of markers to stay in ascending order.
    if (std::ranges::binary_search(harmless_markers, marker)) return {};
    if (marker != default_coding_style && marker != component_coding_style) {
      return fail("unsupported JPEG 2000 marker {:04X}", marker);
    }
    // One byte of component index is enough for the at most three components that describe_image
    // lets through.
    if (marker == component_coding_style) TRY(segment.skip(1));
    const bool has_precincts = (TRY(segment.byte()) & 1) != 0;
    if (marker == default_coding_style) {
      TRY(segment.skip(1));
      // A tile may override the number of layers. Keeping the highest makes the estimate hold for
      // each of them.
      layers_ = std::max<std::uint64_t>(layers_, TRY(segment.be<std::uint16_t>()));
      TRY(segment.skip(1));
    }
    styles_.insert(TRY(read_coding_style(segment, has_precincts)));
    return styles_.size() <= max_coding_styles ? Status{} : fail("too many JPEG 2000 coding styles");
  }

  Status read_tile_part() {
    const std::size_t start = reader_.position();
    ByteReader segment = TRY(read_segment(reader_));
    const std::size_t tile = TRY(segment.be<std::uint16_t>());
    const std::size_t length = TRY(segment.be<std::uint32_t>());  // 0 for all that is left.
    // The length counts from the start-of-tile marker, not from the end of this segment, which is
    // why `start` is taken first.
    const std::size_t end = length == 0 ? codestream_.size() : start + length;
    // The second test catches a length that ends within the segment just read, and keeps the
    // subtraction below from wrapping.
    if (tile >= tiles_seen_.size() || end < reader_.position()) return fail(malformed);

    ByteReader part(TRY(reader_.bytes(end - reader_.position())), malformed);
    // An empty tile-part is accepted but does not mark its tile as seen, so a tile with nothing
    // else is reported as missing.
    if (part.at_end()) return {};
    while (!next_is(part, start_of_data)) TRY(read_header_segment(part));
    // Reached only when the data marker was found: if the part ends before it, read_header_segment
    // fails.
    tiles_seen_[tile] = true;
    return {};
  }

  // How many cells of `size` a tile meets once it has been halved `halvings` times.
  std::uint64_t cells_in_tile(Exponents size, std::size_t halvings) const {
    // With several tiles, a tile's edge can fall inside a cell, so it may touch one more in each
    // direction. A length of 256 halved once covers 2 cells of 64, and is counted as 3. A single
    // tile starts at the origin and needs no such allowance.
    const std::uint64_t misaligned = tiles_seen_.size() > 1 ? 1 : 0;
    const auto cells = [&](std::uint64_t length, int exponent) {
      return ceil_div(length, std::uint64_t{1} << (halvings + exponent)) + misaligned;
    };
    return cells(tile_width_, size.x) * cells(tile_height_, size.y);
  }

  // For one component. The records serve each tile in turn, but packets are counted for all tiles, which also
  // bounds the time spent on empty ones.
  double style_bytes(const CodingStyle& style) const {
    // A code-block adds at most one contribution per layer, and not more than it has passes. Where
    // passes are split, each may need a record of its own, whatever the number of layers.
    const std::uint64_t contributions = style.splits_passes ? max_passes : std::min(layers_, max_passes);
    double bytes = 0;
    double most_precincts = 0;
    for (std::size_t resolution = 0; resolution < style.precincts.size(); ++resolution) {
      const Exponents precinct = style.precincts[resolution];
      // The highest resolution is not halved at all. Of 6 resolutions, the lowest is halved 5
      // times.
      const std::size_t halvings = style.precincts.size() - 1 - resolution;
      // Above the lowest resolution, code-blocks lie in bands of half its size. Adding 1 measures
      // them on the scale of the resolution, where a block of 64 covers 128, and a precinct caps
      // the result.
      const int band_halvings = resolution == 0 ? 0 : 1;
      const Exponents block{std::min(style.code_block.x + band_halvings, precinct.x),
                            std::min(style.code_block.y + band_halvings, precinct.y)};
      // The lowest resolution is a single band, while each higher one adds three.
      const double bands = resolution == 0 ? 1 : 3;
      const double precincts = cells_in_tile(precinct, halvings);
      bytes += bands * precincts * precinct_bytes;
      bytes +=
          bands * cells_in_tile(block, halvings) * (code_block_bytes + contributions * contribution_bytes);
      most_precincts = std::max(most_precincts, precincts);
    }
    // Takes the resolution with the most precincts for all of them, which overstates the number of
    // packets but does not understate it.
    return bytes +
           most_precincts * style.precincts.size() * (layers_ + 1) * tiles_seen_.size() * packet_bytes;
  }

  std::uint64_t decoder_bytes() const {
    // A single tile is decoded straight into the image.
    double samples = static_cast<double>(shape_.width) * shape_.height;
    // With several tiles, the one being decoded needs a buffer besides the image.
    if (tiles_seen_.size() > 1) samples += static_cast<double>(tile_width_) * tile_height_;
    double per_component = samples * sample_bytes;
    // Adds up all styles, although a component of a tile uses one at a time, so the estimate errs
    // on the high side. The sum is a double, which grows large without wrapping, and the cast at
    // the end saturates.
    for (const CodingStyle& style : styles_) per_component += style_bytes(style);
    const std::uint64_t other = fixed_bytes + tiles_seen_.size() * tile_bytes + segments_ * marker_bytes +
                                std::max(tile_width_, tile_height_) * wavelet_line_bytes +
                                2 * codestream_.size();
    return saturating_cast<std::uint64_t>(per_component * shape_.components + other);
  }

  ByteView codestream_;
  ByteReader reader_;
  JpxShape shape_;
  StopPacer pacer_;
  std::uint64_t tile_width_ = 0;
  std::uint64_t tile_height_ = 0;
  // Its size is also the number of tiles, which the estimate relies on.
  std::vector<bool> tiles_seen_;
  std::uint64_t segments_ = 0;
  std::uint64_t layers_ = 1;  // The most of any tile.
  std::set<CodingStyle> styles_;
};

}  // namespace

Result<JpxSurvey> survey_jpx_codestream(ByteView codestream, const JpxShape& shape, const StopTest& stop) {
  return Surveyor(codestream, shape, stop).survey();
}

}  // namespace vexa::pdf
