#pragma once

#include "pdf/reader/page_tree.h"

namespace vexa::pdf {

// A page that no longer needs its ancestors.
struct FlatPage {
  Dictionary entries;  // Still to be copied, but /Parent names the page tree of the new file already.
  Rect media_box;      // Normalised.
  int rotation = 0;    // 0, 90, 180 or 270.
};

// Writes onto the page at an index the boxes, resources and rotation that it inherits along its /Parent
// entries. Its own entries stay as they are, sound or not. Fails when those entries leave the page tree, form
// a cycle or lead through more than 128 nodes.
Result<FlatPage> flatten_page_attributes(PdfDocument& document, const PageCollection& pages,
                                         std::size_t index);

}  // namespace vexa::pdf
