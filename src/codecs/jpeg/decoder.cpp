/*
 * Turns a JPEG stream into pixels of four bytes. Decoder walks the marker segments, gathering
 * tables and a single frame whose buffers are allocated once its header is read, and hands each
 * scan to decode_scan along with that state. A progressive frame collects coefficients over its
 * scans and becomes samples only after the last segment, before the pixels are assembled. The
 * Huffman tables borrow from the input, which must outlive the decoding.
 */
#include "codecs/jpeg/decoder.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "base/arithmetic.h"
#include "base/large_buffer.h"
#include "codecs/jpeg/markers.h"
#include "codecs/jpeg/reconstruction.h"
#include "codecs/jpeg/scan.h"

namespace vexa::codecs {
namespace {

using namespace jpeg;

constexpr std::string_view over_budget = "image exceeds memory budget";

// A segment may hold several tables, each led by a byte of precision and slot. With 0x11 the 64
// values take two bytes each and go to slot 1, replacing what was there.
Status read_quantization_tables(ByteReader reader, Tables& tables) {
  while (!reader.at_end()) {
    const std::uint8_t kind = TRY(reader.byte());
    QuantTable table;
    for (std::uint16_t& value : table)
      value = kind >> 4 != 0 ? TRY(reader.be<std::uint16_t>()) : TRY(reader.byte());
    if ((kind & 15U) >= table_slots) return fail("Invalid JPEG quantization table");
    tables.quantization[kind & 15] = table;
  }
  return {};
}

// The counts give the number of codes of each length, so their sum is the number of symbol bytes
// that follow. The tables keep views of both.
Status read_huffman_tables(ByteReader reader, Tables& tables) {
  while (!reader.at_end()) {
    const std::uint8_t kind = TRY(reader.byte());
    const ByteView counts = TRY(reader.bytes(max_code_length));
    const ByteView symbols = TRY(reader.bytes(std::accumulate(counts.begin(), counts.end(), 0)));
    if (kind >> 4 > 1 || (kind & 15U) >= table_slots) return fail("Invalid JPEG Huffman table");
    (kind >> 4 == 0 ? tables.dc : tables.ac)[kind & 15] = HuffmanTable(counts, symbols);
  }
  return {};
}

// The size among the fixed fields is passed over, as the frame already has that of the probed
// header.
Status read_components(ByteReader reader, Frame& frame) {
  const ByteView fields = TRY(reader.bytes(6));
  const std::size_t count = fields[5];
  if (fields[0] != 8 || (count != 1 && count != 3 && count != 4)) return fail("Unsupported JPEG frame");
  for (ByteView entry = TRY(reader.bytes(3 * count)); !entry.empty(); entry = entry.subspan(3)) {
    // A byte of 0x21 means h = 2 and v = 1. With h = 0 a line would have no blocks, and
    // reconstruct_component divides by their number.
    const std::size_t h = entry[1] >> 4;
    const std::size_t v = entry[1] & 15;
    if (h == 0 || v == 0) return fail("Invalid JPEG sampling factors");
    frame.components.push_back({.id = entry[0], .h = h, .v = v, .quant_table = entry[2]});
    frame.max_h = std::max(frame.max_h, h);
    frame.max_v = std::max(frame.max_v, v);
  }
  return {};
}

// The buffers cover whole MCUs. A frame 100 wide with a max_h of 2 has ceil(100 / 16) = 7 MCU
// columns, so a component with h = 2 gets 14 blocks per line and one with h = 1 gets 7, of which
// 50 samples belong to the image.
Status allocate_components(Frame& frame, std::uint64_t byte_limit) {
  frame.mcu_columns = ceil_div(frame.width, block_side * frame.max_h);
  frame.mcu_rows = ceil_div(frame.height, block_side * frame.max_v);
  std::uint64_t total = 0;
  for (JpegComponent& component : frame.components) {
    component.width = ceil_div(frame.width * component.h, frame.max_h);
    component.height = ceil_div(frame.height * component.v, frame.max_v);
    component.blocks_per_line = component.h * frame.mcu_columns;
    const std::uint64_t blocks = component.blocks_per_line * component.v * frame.mcu_rows;
    // A block costs 64 bytes of samples, and 256 more for coefficients if progressive. The sum
    // over the components so far is tested before each allocation.
    total += blocks * (block_size + (frame.progressive ? sizeof(CoefficientBlock) : 0));
    if (total > byte_limit) return fail(over_budget);
    component.samples = large_vector<std::uint8_t>(blocks * block_size);
    if (frame.progressive) component.coefficients.resize(blocks);
  }
  return {};
}

Status reconstruct_component(JpegComponent& component, const QuantTable& table, StopPacer& pacer) {
  // Moved into a local so that these coefficients are freed on return, before the next component
  // is reconstructed.
  const std::vector<CoefficientBlock> blocks = std::move(component.coefficients);
  for (std::size_t row = 0; row < blocks.size() / component.blocks_per_line; ++row) {
    TRY(pacer.advance(component.blocks_per_line * block_size));
    for (std::size_t column = 0; column < component.blocks_per_line; ++column) {
      std::span<const std::int32_t> used = blocks[row * component.blocks_per_line + column];
      // The OR is zero only when every AC coefficient is, and then the DC alone is passed on.
      if (std::accumulate(used.begin() + 1, used.end(), 0, std::bit_or{}) == 0) used = used.first(1);
      reconstruct_block(used, table, component.block_samples(column, row), component.stride());
    }
  }
  return {};
}

class Decoder {
 public:
  Decoder(const JpegHeader& header, std::uint64_t byte_limit, ColorTransform transform, const StopTest& stop)
      : frame_{.width = header.width, .height = header.height},
        byte_limit_(byte_limit),
        transform_(transform),
        pacer_(stop) {}

  Result<Bytes> decode(ByteView data) {
    TRY(read_segments(data));
    if (!has_scan_) return fail("Missing JPEG scan");
    if (frame_.progressive) {
      for (JpegComponent& component : frame_.components) {
        TRY(reconstruct_component(component, *TRY(tables_.quantization_of(component)), pacer_));
      }
    }
    return assemble_pixels(frame_, is_ycbcr(), pacer_);
  }

 private:
  Status read_segments(ByteView data) {
    while (true) {
      ByteReader reader(data, truncated_segment);
      const std::optional<Segment> segment = TRY(next_segment(reader));
      if (!segment || segment->marker == Marker::eoi) return {};
      TRY(pacer_.advance(reader.position()));
      data = reader.rest();
      if (segment->marker == Marker::sos) {
        // Entropy-coded data have no length field, so the scan decoder tells where the next
        // segment is to be looked for.
        data = TRY(decode_scan(segment->payload, data, tables_, frame_, pacer_));
        has_scan_ = true;
      } else {
        TRY(read_segment(*segment));
      }
    }
  }

  Status read_segment(const Segment& segment) {
    constexpr std::size_t adobe_transform_offset = 11;
    ByteReader reader(segment.payload, truncated_segment);
    const std::string_view text = as_text(segment.payload);
    switch (segment.marker) {
      case Marker::dht: return read_huffman_tables(reader, tables_);
      case Marker::dqt: return read_quantization_tables(reader, tables_);
      case Marker::dri: tables_.restart_interval = TRY(reader.be<std::uint16_t>()); return {};
      case Marker::app0: has_jfif_ |= text.starts_with(jfif_identifier); return {};
      case Marker::app14:
        if (text.starts_with(adobe_identifier) && text.size() > adobe_transform_offset) {
          transform_ = text[adobe_transform_offset] != 0 ? ColorTransform::on : ColorTransform::off;
        }
        return {};
      case Marker::sof0:
      case Marker::sof1:
      case Marker::sof2:
        // A second frame would append to the components of the first. The progressive flag is set
        // before the allocation, which depends on it.
        if (!frame_.components.empty()) return fail("Multiple JPEG frames");
        frame_.progressive = segment.marker == Marker::sof2;
        TRY(read_components(reader, frame_));
        return allocate_components(frame_, byte_limit_);
      default: return {};
    }
  }

  // An explicit choice wins, the caller's or that of an Adobe marker, which overwrites it.
  // Otherwise three components count as YCbCr unless their ids spell RGB and no JFIF marker was
  // seen; one or four do not.
  bool is_ycbcr() const {
    if (transform_ != ColorTransform::unspecified) return transform_ == ColorTransform::on;
    const bool named_rgb = std::ranges::equal(frame_.components, as_bytes("RGB"), {}, &JpegComponent::id);
    return frame_.components.size() == 3 && (has_jfif_ || !named_rgb);
  }

  Frame frame_;
  Tables tables_;
  std::uint64_t byte_limit_;
  ColorTransform transform_;
  StopPacer pacer_;
  bool has_jfif_ = false;
  bool has_scan_ = false;
};

}  // namespace

Result<DecodedJpeg> decode_jpeg(ByteView data, std::uint64_t byte_limit, ColorTransform color_transform,
                                const StopTest& stop) {
  const JpegHeader header = TRY(probe_jpeg_header(data));
  // The output alone must fit: a limit of 1,000,000 admits 500 x 500 pixels. Tested before a
  // Decoder exists, so nothing large has been allocated yet.
  if (std::uint64_t{header.width} * header.height > byte_limit / 4) return fail(over_budget);
  return DecodedJpeg{header, TRY(Decoder(header, byte_limit, color_transform, stop).decode(data))};
}

}  // namespace vexa::codecs
