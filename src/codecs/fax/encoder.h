#pragma once

#include "base/bytes.h"
#include "base/stop_test.h"

namespace vexa::codecs {

enum class FaxEncoding {
  bare_runs,         // One-dimensional rows with nothing between them.
  modified_huffman,  // One-dimensional rows, each filled to a byte boundary.
  group3,            // An end-of-line code before each one-dimensional row.
  group4,            // Ends with the end-of-facsimile-block code.
};

// Codes the whole rows of `rows`, which are packed as the decoder gives them. `columns` is at least 1.
Result<Bytes> ccitt_encode(ByteView rows, std::uint64_t columns, FaxEncoding encoding,
                           std::uint64_t byte_limit, const StopTest& stop = {});

}  // namespace vexa::codecs
