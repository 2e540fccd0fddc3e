// The tables that the encoder writes: those of T.81, Annex K, or ones made by its procedures.
#pragma once

#include "base/bytes.h"
#include "codecs/jpeg/block.h"

namespace vexa::codecs::jpeg {

// Also the number of the slot that the table takes.
enum class TableKind { luminance, chrominance };

QuantTable scaled_quant_table(TableKind kind, int quality);

// As in a DHT entry.
struct HuffmanSpec {
  std::array<std::uint8_t, 16> counts{};
  Bytes symbols;
};

HuffmanSpec standard_dc_table(TableKind kind);
HuffmanSpec standard_ac_table(TableKind kind);

using SymbolCounts = std::array<std::uint64_t, 256>;

// K.2. At least one symbol must have been counted.
HuffmanSpec optimized_table(const SymbolCounts& uses);

}  // namespace vexa::codecs::jpeg
