/*
 * Encodes an image as a JFIF stream within a byte limit. Encoder builds one TableSet per slot,
 * optionally replaces the Huffman specs by ones fitted to counted symbols, and then writes
 * headers, tables and scans in stream order. Counting and writing share code_scan, which
 * transforms each block afresh on every pass and differs only in the callback that receives the
 * symbols, so no coefficients are stored between passes. Codes are assigned while the Huffman
 * tables are written, which must therefore come before the first scan.
 */
#include "codecs/jpeg/encoder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

#include "base/bit_writer.h"
#include "base/bounded_buffer.h"
#include "codecs/jpeg/encoder_tables.h"
#include "codecs/jpeg/forward_transform.h"
#include "codecs/jpeg/markers.h"

namespace vexa::codecs {
namespace {

using namespace jpeg;

// Run 0 and size 0: the remaining coefficients of the block are zero.
constexpr std::uint8_t end_of_block = 0x00;
// Run 15 and size 0, which stands for sixteen zeros with no value after them.
constexpr std::uint8_t sixteen_zeros = 0xF0;

// A range of components and the part of their coefficients to code. An AC scan of a progressive
// file may hold only one component.
struct Scan {
  std::size_t first_component;
  std::size_t component_count;
  bool has_dc;
  bool has_ac;
};

// One Huffman table on its way from statistics to codes.
struct Coder {
  struct Code {
    std::uint16_t bits = 0;
    std::uint8_t length = 0;
  };

  HuffmanSpec spec;
  SymbolCounts uses{};
  // Indexed by symbol. A length of 0 marks a symbol that the spec does not have.
  std::array<Code, 256> codes{};

  // Canonical codes count up within a length and double on passing to the next. Counts of 0, 1, 5,
  // 1 give 00, then 010 to 110, then 1110.
  void assign_codes() {
    std::uint32_t next = 0;
    auto symbol = spec.symbols.begin();
    for (std::size_t length = 1; length <= spec.counts.size(); ++length, next *= 2) {
      for (int i = 0; i < spec.counts[length - 1]; ++i) {
        codes[*symbol++] = {static_cast<std::uint16_t>(next++), static_cast<std::uint8_t>(length)};
      }
    }
  }
};

struct TableSet {
  QuantTable quantization;
  Coder dc;
  Coder ac;
};

// F.1.2. `emit(coder, symbol, magnitude)` takes each symbol, whose low four bits count those of the
// magnitude.
template <typename Emit>
void code_block(const CoefficientBlock& block, std::int32_t previous_dc, const Scan& scan, TableSet& tables,
                Emit emit) {
  // A negative value is sent as the low bits of value - 1, so its first bit is 0. Both 3 and -3
  // have size 2: 3 gives 11, and -3 gives -4 & 3 = 00.
  const auto emit_value = [&](Coder& coder, unsigned run, std::int32_t value) {
    const unsigned size = std::bit_width(static_cast<std::uint32_t>(std::abs(value)));
    emit(coder, run << 4 | size, (value < 0 ? value - 1 : value) & ((1U << size) - 1));
  };
  if (scan.has_dc) emit_value(tables.dc, 0, block[0] - previous_dc);
  if (!scan.has_ac) return;
  unsigned run = 0;
  for (const std::int32_t value : std::span(block).subspan(1)) {
    if (value == 0) {
      ++run;
      continue;
    }
    // A symbol has room for a run of 15 at most. A run of 35 becomes two sixteen_zeros and a run
    // of 3. Waiting for a nonzero value leaves trailing zeros to end_of_block.
    for (; run > 15; run -= 16) emit(tables.ac, sixteen_zeros, 0);
    emit_value(tables.ac, std::exchange(run, 0), value);
  }
  // Left out when the last coefficient is nonzero, since the block is then full.
  if (run > 0) emit(tables.ac, end_of_block, 0);
}

class Encoder {
 public:
  // The slots run up to that of the last component: two for RGB, one for gray and CMYK. The
  // request is kept by reference and must outlive the encoder.
  Encoder(const JpegEncodeRequest& request, std::uint64_t byte_limit, const StopTest& stop)
      : request_(request), output_(byte_limit), pacer_(stop) {
    for (std::size_t slot = 0; slot <= slot_of(component_count() - 1); ++slot) {
      const auto kind = static_cast<TableKind>(slot);
      tables_.push_back(
          {scaled_quant_table(kind, request.quality), {standard_dc_table(kind)}, {standard_ac_table(kind)}});
    }
  }

  Result<Bytes> encode() && {
    const Scan everything{0, component_count(), true, true};
    // One count over everything also serves the progressive scans: they emit the same DC and AC
    // symbols, only in another order.
    if (request_.optimize) TRY(optimize_tables(everything));
    TRY(write_marker(Marker::soi));
    TRY(write_application_segments());
    TRY(write_quantization_tables());
    TRY(write_frame_header());
    TRY(write_huffman_tables());
    if (request_.progressive) {
      TRY(write_scan({0, component_count(), true, false}));
      for (std::size_t i = 0; i < component_count(); ++i) TRY(write_scan({i, 1, false, true}));
    } else {
      TRY(write_scan(everything));
    }
    TRY(write_marker(Marker::eoi));
    return std::move(output_).take();
  }

 private:
  std::size_t component_count() const {
    return request_.color == JpegColor::gray ? 1 : request_.color == JpegColor::rgb ? 3 : 4;
  }

  // Only the two chroma components take slot 1; the four of CMYK share slot 0.
  std::uint8_t slot_of(std::size_t component) const {
    return request_.color == JpegColor::rgb && component > 0;
  }

  // Without subsampling an MCU is one block of each component in the scan. The DC predictions
  // start from zero on each call, as they must at the start of a scan.
  template <typename Emit, typename EndRow>
  Status code_scan(const Scan& scan, Emit emit, EndRow end_row) {
    std::array<std::int32_t, 4> previous_dc{};
    for (std::size_t row = 0; row < ceil_div(request_.image.height, block_side); ++row) {
      for (std::size_t column = 0; column < ceil_div(request_.image.width, block_side); ++column) {
        for (std::size_t i = scan.first_component; i < scan.first_component + scan.component_count; ++i) {
          TRY(pacer_.advance(block_size));
          TableSet& tables = tables_[slot_of(i)];
          const CoefficientBlock block = transform_block(request_, i, column, row, tables.quantization);
          code_block(block, std::exchange(previous_dc[i], block[0]), scan, tables, emit);
        }
      }
      TRY(end_row());
    }
    return {};
  }

  // Each block yields a DC symbol and at least one AC symbol, be it only end_of_block, so no table
  // reaches optimized_table without a count.
  Status optimize_tables(const Scan& scan) {
    const auto count = [](Coder& coder, unsigned symbol, std::uint32_t) { ++coder.uses[symbol]; };
    TRY(code_scan(scan, count, [] { return Status{}; }));
    for (TableSet& tables : tables_) {
      for (Coder* coder : {&tables.dc, &tables.ac}) coder->spec = optimized_table(coder->uses);
    }
    return {};
  }

  Status write_marker(Marker marker) {
    TRY(output_.push(0xFF));
    return output_.push(static_cast<std::uint8_t>(marker));
  }

  Status write_segment(Marker marker, ByteView payload) {
    std::array<std::uint8_t, 2> length;
    // The length includes its own two bytes but not the marker: a payload of 130 gives 132.
    store_be<std::uint16_t>(length.data(), payload.size() + length.size());
    TRY(write_marker(marker));
    TRY(output_.append(length));
    return output_.append(payload);
  }

  Status write_application_segments() {
    Bytes jfif = to_bytes(jfif_identifier);
    jfif.insert(jfif.end(), {1, 1, 1});  // Version 1.01, dots per inch.
    // A density of zero is raised to 1.
    for (const int density : {request_.x_density, request_.y_density})
      append_be<std::uint16_t>(jfif, std::max(density, 1));
    jfif.insert(jfif.end(), {0, 0});  // No thumbnail.
    TRY(write_segment(Marker::app0, jfif));
    if (request_.color != JpegColor::cmyk) return {};
    Bytes adobe = to_bytes(adobe_identifier);
    adobe.insert(adobe.end(), {0, 100, 0, 0, 0, 0, 0});  // Version 100, no flags, no transform.
    return write_segment(Marker::app14, adobe);
  }

  Status write_quantization_tables() {
    Bytes payload;
    for (std::size_t slot = 0; slot < tables_.size(); ++slot) {
      // The high four bits stay zero, meaning values of one byte. The scaled quantizers are at
      // most 255, so none is cut.
      payload.push_back(slot);
      payload.insert(payload.end(), tables_[slot].quantization.begin(), tables_[slot].quantization.end());
    }
    return write_segment(Marker::dqt, payload);
  }

  Status write_frame_header() {
    Bytes payload = {8};
    append_be<std::uint16_t>(payload, request_.image.height);
    append_be<std::uint16_t>(payload, request_.image.width);
    payload.push_back(component_count());
    for (std::size_t i = 0; i < component_count(); ++i) {
      // The id, sampling factors of 1 x 1, and the quantization slot.
      payload.insert(payload.end(), {static_cast<std::uint8_t>(i + 1), 0x11, slot_of(i)});
    }
    return write_segment(request_.progressive ? Marker::sof2 : Marker::sof0, payload);
  }

  Status write_huffman_tables() {
    Bytes payload;
    const auto define = [&](Coder& coder, std::uint8_t class_and_slot) {
      // The spec is final by now, and write_scan looks up these codes.
      coder.assign_codes();
      payload.push_back(class_and_slot);
      append(payload, coder.spec.counts);
      append(payload, coder.spec.symbols);
    };
    for (std::size_t slot = 0; slot < tables_.size(); ++slot) {
      define(tables_[slot].dc, slot);
      define(tables_[slot].ac, 0x10 | slot);
    }
    return write_segment(Marker::dht, payload);
  }

  Status write_scan_header(const Scan& scan) {
    Bytes payload = {static_cast<std::uint8_t>(scan.component_count)};
    for (std::size_t i = scan.first_component; i < scan.first_component + scan.component_count; ++i) {
      payload.push_back(i + 1);
      payload.push_back(slot_of(i) << 4 | slot_of(i));
    }
    // First and last coefficient: 0 and 63 for a sequential scan, 0 and 0 for DC only, 1 and 63
    // for AC only.
    payload.push_back(scan.has_dc ? 0 : 1);
    payload.push_back(scan.has_ac ? block_size - 1 : 0);
    payload.push_back(0);  // No successive approximation.
    return write_segment(Marker::sos, payload);
  }

  Status write_scan(const Scan& scan) {
    TRY(write_scan_header(scan));
    Bytes unstuffed;
    BitWriter writer(unstuffed);
    const auto write = [&](const Coder& coder, unsigned symbol, std::uint32_t magnitude) {
      const unsigned size = symbol & 15;
      // Code and magnitude go out as one number. With the standard luminance table a DC difference
      // of -3 has symbol 2, code 011 and magnitude 00, written as the five bits 01100.
      writer.write(coder.codes[symbol].bits << size | magnitude, coder.codes[symbol].length + size);
    };
    const auto flush = [&]() -> Status {
      for (const std::uint8_t byte : unstuffed) {
        TRY(output_.push(byte));
        // A zero after 0xFF keeps a decoder from taking it for a marker.
        if (byte == 0xFF) TRY(output_.push(0));
      }
      unstuffed.clear();
      return {};
    };
    TRY(code_scan(scan, write, flush));
    // The last byte is padded with ones. It may thereby become 0xFF, so it too goes through flush.
    writer.fill_byte(true);
    return flush();
  }

  const JpegEncodeRequest& request_;
  BoundedBuffer output_;
  StopPacer pacer_;
  std::vector<TableSet> tables_;
};

}  // namespace

Result<Bytes> encode_jpeg(const JpegEncodeRequest& request, std::uint64_t byte_limit, const StopTest& stop) {
  // Zero is refused as well: transform_block clamps its coordinates to the side less one.
  for (const std::size_t side : {request.image.width, request.image.height}) {
    if (side == 0 || side > 0xFFFF) return fail("JPEG dimensions exceed 16-bit frame fields");
  }
  TRY(request.image.validate());
  return Encoder(request, byte_limit, stop).encode();
}

}  // namespace vexa::codecs
