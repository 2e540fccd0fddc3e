/*
 * Walks the tree depth first with a stack of its own instead of recursion, so a deep tree cannot
 * use up the call stack.
 */
#include "pdf/reader/tree_pairs.h"

#include <iterator>
#include <set>

namespace vexa::pdf {

Result<std::vector<TreePair>> collect_tree_pairs(PdfDocument& document, const PdfObject& root,
                                                 std::string_view array_key) {
  std::vector<TreePair> pairs;
  std::set<ObjectId> visited;
  Array stack = {root};
  while (!stack.empty()) {
    PdfObject node = std::move(stack.back());
    stack.pop_back();
    if (const ObjectId* id = node.as_reference()) {
      // A loop has to pass through a reference, so this test ends it.
      if (!visited.insert(*id).second) continue;
      node = TRY(document.fetch_object(*id));
    }
    if (PdfObject own = document.entry_or_null(node, array_key); Array* array = own.as_array()) {
      // Five elements give two pairs; the odd last one is dropped.
      for (std::size_t i = 0; i + 1 < array->size(); i += 2) {
        pairs.push_back({std::move((*array)[i]), std::move((*array)[i + 1])});
      }
    }
    if (PdfObject kids = document.entry_or_null(node, "Kids"); Array* array = kids.as_array()) {
      // Reversed, so that the first kid is popped first.
      std::move(array->rbegin(), array->rend(), std::back_inserter(stack));
    }
    TRY(document.check_limits());
  }
  return pairs;
}

}  // namespace vexa::pdf
