// The one list of a document's pages (ISO 32000-1, 7.7.3).
#pragma once

#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// Has a key for the catalog and for every page and node that the walk met. An intermediate node's value holds
// its entries for which is_page_tree_attribute() is true. A page has no value, unless it stood directly in a
// /Kids array: then it was given an unused identifier, and its value is its whole dictionary.
using PageTreeNodes = std::map<ObjectId, std::optional<PdfObject>>;

// An intermediate node, direct or not.
struct PageTreeBranch {
  PdfObject attributes;
  std::optional<std::size_t> parent;  // An earlier branch.
};

struct PageCollection {
  std::vector<ObjectId> page_ids;  // In tree order.
  PageTreeNodes nodes;

  // The tree as it was walked, whatever the /Parent entries claim.
  std::vector<PageTreeBranch> branches;
  std::vector<std::optional<std::size_t>> page_parents;  // For each page, its branch.

  // For each page, its own boxes and /Rotate, which spares reading the page again for its geometry.
  std::vector<PdfObject> page_geometry_entries;

  // The first node that the walk had to skip or to guess at, for callers that accept only a sound tree.
  std::optional<Error> irregularity;
};

// The five boxes, /Resources, /Rotate and /Parent.
bool is_page_tree_attribute(std::string_view key);

// Visits each node once, skips what it cannot use, and fails when a limit is passed.
Result<PageCollection> collect_pages(PdfDocument& document, ObjectId catalog_id, const PdfObject& catalog);
Result<PageCollection> collect_pages(PdfDocument& document);

// The dictionary of the page at an index, counted from 0.
Result<PdfObject> fetch_page(PdfDocument& document, const PageCollection& pages, std::size_t index);

// The direct value of an attribute that `page`, the dictionary of the page at `index`, has or inherits from
// its nearest ancestor; null when none has it.
Result<PdfObject> inherited_attribute(PdfDocument& document, const PageCollection& pages, std::size_t index,
                                      const PdfObject& page, std::string_view key);

}  // namespace vexa::pdf
