#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

// Decodes one page of ITU-T T.88 in the embedded organisation (Annex D.3) into packed rows: each starts on a
// byte, the first pixel is the most significant bit, and 1 is black. `globals` may be empty. All allocations
// together stay within `byte_budget`, and the work within 32 elementary steps for each of its bytes.
//
// Refused: intermediate and refinement region segments, unknown lengths and heights, operators other than OR
// and XOR, Huffman-coded refinement, retained contexts and halftone skipping.
Result<Bytes> decode_jbig2(ByteView data, ByteView globals, std::uint64_t expected_width,
                           std::uint64_t expected_height, std::uint64_t byte_budget,
                           const StopTest& stop = {});

}  // namespace vexa::codecs
