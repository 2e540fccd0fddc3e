/*
 * Decodes the entropy-coded data of one scan. read_scan_header resolves the scan's components and
 * tables, and ScanDecoder then visits the MCUs in order, starting afresh at restart markers.
 * Sequential blocks go straight through reconstruct_block into the component's samples, while
 * progressive ones build up in its coefficients over several scans. The bit reader, the DC
 * predictors and the end-of-band run carry state from block to block, so blocks must be decoded
 * strictly in stream order.
 */
#include "codecs/jpeg/scan.h"

#include <algorithm>

#include "base/arithmetic.h"
#include "codecs/jpeg/markers.h"
#include "codecs/jpeg/reconstruction.h"

namespace vexa::codecs::jpeg {
namespace {

constexpr std::string_view invalid_code = "Invalid JPEG Huffman code";
constexpr std::string_view unknown_component = "Unknown JPEG scan component";
constexpr unsigned longest_run = 15;

struct ScanComponent {
  JpegComponent* component;
  const HuffmanTable* dc;
  const HuffmanTable* ac;
};

struct ScanHeader {
  std::vector<ScanComponent> components;
  unsigned band_start = 0;
  unsigned band_end = block_size - 1;
  bool refines = false;  // Ah is not 0.
  unsigned low_bit = 0;  // Al
};

Result<ScanHeader> read_scan_header(ByteView payload, const Tables& tables, Frame& frame) {
  ByteReader reader(payload, truncated_segment);
  const std::size_t count = TRY(reader.byte());
  if (count == 0 || count > frame.components.size()) return fail(unknown_component);
  const ByteView entries = TRY(reader.bytes(2 * count));
  ScanHeader header;
  for (std::size_t i = 0; i < count; ++i) {
    const auto component = std::ranges::find(frame.components, entries[2 * i], &JpegComponent::id);
    if (component == frame.components.end()) return fail(unknown_component);
    const std::size_t dc = entries[2 * i + 1] >> 4;
    const std::size_t ac = entries[2 * i + 1] & 15;
    if (dc >= table_slots || ac >= table_slots) return fail(invalid_code);
    header.components.push_back({&*component, &tables.dc[dc], &tables.ac[ac]});
  }
  // Read for a sequential scan too, where the values go unused and the defaults of ScanHeader
  // hold.
  const ByteView band = TRY(reader.bytes(3));
  if (!frame.progressive) return header;
  if (band[0] > band[1] || band[1] >= block_size) return fail("Invalid JPEG spectral band");
  header.band_start = band[0];
  header.band_end = band[1];
  header.refines = band[2] >> 4 != 0;
  header.low_bit = band[2] & 15;
  return header;
}

class ScanDecoder {
 public:
  ScanDecoder(ScanHeader header, ByteView data, const Tables& tables, const Frame& frame, StopPacer& pacer)
      : header_(std::move(header)), tables_(tables), frame_(frame), pacer_(pacer), reader_(data) {}

  Result<ByteView> run() {
    const JpegComponent& first = *header_.components.front().component;
    // A component alone in its scan has only the blocks that hold image samples, without the
    // padding to whole MCUs. A width of 17 takes 3 columns, even where the buffer has 4.
    const std::size_t columns = interleaved() ? frame_.mcu_columns : ceil_div(first.width, block_side);
    const std::size_t rows = interleaved() ? frame_.mcu_rows : ceil_div(first.height, block_side);
    reset_predictions();
    std::size_t since_restart = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      for (std::size_t column = 0; column < columns; ++column, ++since_restart) {
        // Tested before an MCU, so no marker is expected after the last one. The first condition
        // keeps an interval of 0, which means no restarts, from matching at the start.
        if (since_restart > 0 && since_restart == tables_.restart_interval) {
          TRY(restart());
          since_restart = 0;
        }
        TRY(decode_mcu(column, row));
      }
    }
    return reader_.rest();
  }

 private:
  bool interleaved() const { return header_.components.size() > 1; }

  void reset_predictions() {
    end_of_band_run_ = 0;
    for (const ScanComponent& part : header_.components) part.component->dc_predictor = 0;
  }

  Status restart() {
    ByteReader bytes(reader_.rest(), truncated_segment);
    if (TRY(bytes.byte()) != 0xFF) return fail("Missing JPEG restart marker");
    // Restart markers count from 0 to 7 and around, so the ninth is rst0 again.
    const auto expected = static_cast<Marker>(static_cast<std::size_t>(Marker::rst0) + restarts_++ % 8);
    if (TRY(read_marker_code(bytes)) != expected) return fail("Invalid JPEG restart sequence");
    reader_ = EntropyReader(bytes.rest());
    reset_predictions();
    return {};
  }

  Status decode_mcu(std::size_t column, std::size_t row) {
    for (const ScanComponent& part : header_.components) {
      // Sampling factors count only in an interleaved scan: with h = 2, MCU column 3 covers block
      // columns 6 and 7.
      const std::size_t h = interleaved() ? part.component->h : 1;
      const std::size_t v = interleaved() ? part.component->v : 1;
      TRY(pacer_.advance(h * v * block_size));
      for (std::size_t y = row * v; y < (row + 1) * v; ++y) {
        for (std::size_t x = column * h; x < (column + 1) * h; ++x) {
          Status status = frame_.progressive ? decode_progressive(part, x, y) : decode_sequential(part, x, y);
          // Comes before the status, so that data that ran out is reported as such and not as an
          // invalid code it led to.
          if (reader_.overrun()) return reader_.status();
          if (!status) return status;
        }
      }
    }
    return {};
  }

  Status decode_sequential(const ScanComponent& part, std::size_t column, std::size_t row) {
    CoefficientBlock& block = sequential_block_;
    TRY(decode_dc(part, block));
    const auto used = std::span(block).first(TRY(decode_ac(*part.ac, block)));
    JpegComponent& component = *part.component;
    reconstruct_block(used, *TRY(tables_.quantization_of(component)), component.block_samples(column, row),
                      component.stride());
    // decode_dc overwrites the first coefficient each time, so a block without AC coefficients
    // needs no clearing.
    if (used.size() > 1) block = {};
    return {};
  }

  Status decode_progressive(const ScanComponent& part, std::size_t column, std::size_t row) {
    CoefficientBlock& block = part.component->coefficients[row * part.component->blocks_per_line + column];
    if (header_.band_start == 0) {
      if (!header_.refines) return decode_dc(part, block);
      block[0] |= static_cast<std::int32_t>(reader_.read_entropy_bits(1) << header_.low_bit);
    } else if (header_.refines) {
      return refine_ac(*part.ac, block);
    } else if (end_of_band_run_ > 0) {
      // This block lies in a run of blocks with nothing more in the band, so no bits are read.
      --end_of_band_run_;
    } else {
      TRY(decode_ac(*part.ac, block));
    }
    return {};
  }

  Status decode_dc(const ScanComponent& part, CoefficientBlock& block) {
    const int size = reader_.read_symbol(*part.dc);
    if (size == HuffmanTable::invalid_symbol) return fail(invalid_code);
    if (size > 16) return fail("Invalid JPEG coefficient size");
    part.component->dc_predictor += reader_.read_magnitude(size);
    // The shift makes room for the low bits that a first progressive scan leaves out. A sequential
    // scan has low_bit 0.
    block[0] = static_cast<std::int32_t>(part.component->dc_predictor << header_.low_bit);
    return {};
  }

  std::uint32_t read_end_of_band_run(unsigned exponent) {
    // An exponent of 3 with extra bits of 5 gives 13 blocks.
    return (1U << exponent) + reader_.read_entropy_bits(exponent);
  }

  // F.2.2.2 and G.1.2.2. Returns the index after the last coefficient that it set, at least 1.
  Result<unsigned> decode_ac(const HuffmanTable& table, CoefficientBlock& block) {
    const unsigned band_end = header_.band_end;
    const unsigned low_bit = header_.low_bit;
    unsigned end = 1;
    for (unsigned k = std::max(header_.band_start, 1U); k <= band_end; ++k) {
      const int symbol = reader_.read_symbol(table);
      if (symbol == HuffmanTable::invalid_symbol) return fail(invalid_code);
      const unsigned run = symbol >> 4;
      const unsigned size = symbol & 15;
      if (size == 0 && run < longest_run) {
        // The run includes this block, which is done, hence the 1 taken off.
        if (frame_.progressive) end_of_band_run_ = read_end_of_band_run(run) - 1;
        break;
      }
      // Symbol 0x23 at k = 1 skips two zeros, sets block[3] and goes on at 4. For a run of 16
      // zeros, 15 are skipped here and one by the loop.
      k += run;
      if (size == 0 || k > band_end) continue;
      block[k] = reader_.read_magnitude(size) << low_bit;
      end = k + 1;
    }
    return end;
  }

  // Corrects the non-zero coefficients from `k` on, until `zeros` others are passed. Returns the index of the
  // next zero, or one beyond the band.
  unsigned correct_until(CoefficientBlock& block, unsigned k, unsigned zeros) {
    const std::uint32_t bit = 1U << header_.low_bit;
    for (const unsigned band_end = header_.band_end; k <= band_end; ++k) {
      if (block[k] == 0) {
        // With `zeros` at 2 this passes two zeros and stops on the third, where a new coefficient
        // belongs.
        if (zeros-- == 0) break;
      } else if (reader_.read_entropy_bits(1) != 0 && (block[k] & bit) == 0) {
        // The condition reads the correction bit before it looks at the coefficient, which keeps
        // the reader in step with the stream. The correction moves away from 0: at low_bit 1, 4
        // becomes 6 and -4 becomes -6.
        block[k] = static_cast<std::int32_t>(block[k] > 0 ? block[k] + bit : block[k] - bit);
      }
    }
    return k;
  }

  // G.1.2.3.
  Status refine_ac(const HuffmanTable& table, CoefficientBlock& block) {
    unsigned k = header_.band_start;
    while (end_of_band_run_ == 0) {
      if (k > header_.band_end) return {};
      const int symbol = reader_.read_symbol(table);
      if (symbol == HuffmanTable::invalid_symbol) return fail(invalid_code);
      const unsigned run = symbol >> 4;
      const unsigned size = symbol & 15;
      if (size > 1) return fail("Invalid JPEG refinement coefficient size");
      if (size == 0 && run < longest_run) {
        end_of_band_run_ = read_end_of_band_run(run);
        break;
      }
      // The sign bit precedes the correction bits in the stream, so it is read before
      // correct_until. With size 0 the value is 0 and merely fills the sixteenth zero.
      const std::int32_t value = reader_.read_magnitude(size) << header_.low_bit;
      k = correct_until(block, k, run);
      if (k > header_.band_end) return fail("JPEG refinement run exceeds spectral band");
      block[k++] = value;
    }
    // The band holds at most 63 coefficients, so block_size zeros never run out and the whole rest
    // of the band is corrected.
    correct_until(block, k, block_size);
    // The run still counts this block, unlike after decode_ac, because its corrections had to be
    // read first.
    --end_of_band_run_;
    return {};
  }

  const ScanHeader header_;
  const Tables& tables_;
  const Frame& frame_;
  StopPacer& pacer_;
  EntropyReader reader_;
  std::uint32_t end_of_band_run_ = 0;
  std::size_t restarts_ = 0;
  CoefficientBlock sequential_block_{};  // Its AC coefficients are zero between blocks.
};

}  // namespace

Result<ByteView> decode_scan(ByteView header, ByteView data, const Tables& tables, Frame& frame,
                             StopPacer& pacer) {
  ScanHeader scan = TRY(read_scan_header(header, tables, frame));
  return ScanDecoder(std::move(scan), data, tables, frame, pacer).run();
}

}  // namespace vexa::codecs::jpeg
