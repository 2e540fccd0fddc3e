// Name trees and number trees (ISO 32000-1, 7.9.6 and 7.9.7).
#pragma once

#include <string_view>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// As they stand in the tree: either may be a reference.
struct TreePair {
  PdfObject key;
  PdfObject value;
};

// The pairs in the arrays under `array_key`, "Names" or "Nums": a node's own, then those of its kids. Each
// node is visited once. Fails for a node that cannot be fetched.
Result<std::vector<TreePair>> collect_tree_pairs(PdfDocument& document, const PdfObject& root,
                                                 std::string_view array_key);

}  // namespace vexa::pdf
