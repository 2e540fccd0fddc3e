// Finds the objects of a file without trusting its cross-references.
#pragma once

#include <set>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

struct ObjectScan {
  XrefMap objects;                  // Each at the offset of its last whole occurrence.
  std::vector<ObjectId> order;      // The same objects, by their first occurrence.
  std::set<ObjectId> damaged;       // Headers that no whole object follows.
  std::vector<PdfObject> trailers;  // With the dictionaries of cross-reference streams, in file order.
};

// Passes over damaged objects. Fails when a limit is passed, for a stream that never ends, and for a file
// that would have to be read many times over.
Result<ObjectScan> scan_objects(PdfDocument& document);

}  // namespace vexa::pdf
