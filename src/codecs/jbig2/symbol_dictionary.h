#pragma once

#include "codecs/jbig2/bitmap.h"
#include "codecs/jbig2/huffman.h"

namespace vexa::codecs::jbig2 {

// T.88, 6.5 and 7.4.2. `symbols` are the segment's input symbols; the result is those that it exports.
Result<SymbolList> decode_symbol_dictionary(ByteReader reader, SymbolList symbols, TableSelector tables,
                                            Jbig2Budget& budget);

}  // namespace vexa::codecs::jbig2
