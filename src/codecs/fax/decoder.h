// Decodes ITU-T T.4 (Group 3) and T.6 (Group 4) data into packed rows: each starts on a byte, the first
// pixel is the most significant bit, and 1 is black. Damaged rows are never repaired.
#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

enum class FaxCoding {
  modified_huffman,  // One-dimensional rows on byte boundaries, without end-of-line codes.
  group3_1d,         // An end-of-line code before each row.
  group3_2d,         // An end-of-line code and a tag bit before each row.
  group4,
  k_selected,  // As the CCITTFaxDecode filter has it (ISO 32000-1, 7.4.6).
};

struct FaxParameters {
  FaxCoding coding = FaxCoding::k_selected;

  // For `k_selected` alone.
  std::int32_t k = 0;
  bool end_of_line = false;
  bool encoded_byte_align = false;
};

// Gives exactly `expected_size` bytes, which must be whole rows and fit `byte_limit`. Later data is ignored.
Result<Bytes> ccitt_fax_decode(ByteView data, const FaxParameters& parameters, std::uint64_t columns,
                               std::uint64_t expected_size, std::uint64_t byte_limit,
                               const StopTest& stop = {});

struct MmrRegion {
  Bytes rows;
  std::size_t consumed = 0;
};

// A Group 4 bitmap that must end with the end-of-facsimile-block code.
Result<MmrRegion> mmr_decode_region(ByteView data, std::uint64_t width, std::uint64_t height,
                                    std::uint64_t byte_limit, const StopTest& stop = {});

}  // namespace vexa::codecs
