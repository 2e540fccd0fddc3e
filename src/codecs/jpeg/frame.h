// What the decoder knows of the image between its scans.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "codecs/jpeg/block.h"
#include "codecs/jpeg/entropy_reader.h"

namespace vexa::codecs::jpeg {

inline constexpr std::size_t table_slots = 4;

struct JpegComponent {
  std::uint8_t id = 0;
  std::size_t h = 1;
  std::size_t v = 1;
  std::uint8_t quant_table = 0;
  std::size_t width = 0;  // Of the samples that belong to the image; the buffers cover whole MCUs.
  std::size_t height = 0;
  std::size_t blocks_per_line = 0;
  std::uint32_t dc_predictor = 0;              // Signed, but hostile data may wrap it.
  Bytes samples;                               // Row by row.
  std::vector<CoefficientBlock> coefficients;  // Only in a progressive frame.

  std::size_t stride() const { return blocks_per_line * block_side; }
  std::uint8_t* block_samples(std::size_t column, std::size_t row) {
    return &samples[(row * stride() + column) * block_side];
  }
};

struct Frame {
  std::size_t width = 0;
  std::size_t height = 0;
  bool progressive = false;
  std::size_t max_h = 0;
  std::size_t max_v = 0;
  std::size_t mcu_columns = 0;
  std::size_t mcu_rows = 0;
  std::vector<JpegComponent> components;  // Empty until the frame header is read.
};

struct Tables {
  std::array<std::optional<QuantTable>, table_slots> quantization;
  std::array<HuffmanTable, table_slots> dc;
  std::array<HuffmanTable, table_slots> ac;
  std::uint16_t restart_interval = 0;

  Result<const QuantTable*> quantization_of(const JpegComponent& component) const {
    const std::size_t slot = component.quant_table;
    if (slot >= table_slots || !quantization[slot]) return fail("Missing JPEG quantization table");
    return &*quantization[slot];
  }
};

}  // namespace vexa::codecs::jpeg
