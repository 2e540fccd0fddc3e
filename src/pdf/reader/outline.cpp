/*
 * Flattens the tree of outline items into a list, using a stack of its own instead of recursion.
 * Each item with a title gets its level and a page number, which PageFinder works out from the
 * item's destination. Items that cannot be read count as null and drop out, and a check of the
 * limits at the end tells whether the list may be returned.
 */
#include "pdf/reader/outline.h"

#include <cmath>
#include <map>
#include <set>

#include "base/arithmetic.h"
#include "pdf/reader/destinations.h"
#include "pdf/reader/text_string.h"

namespace vexa::pdf {
namespace {

// The page, the kind of view and up to four parameters (ISO 32000-1, table 151).
constexpr std::size_t max_destination_size = 6;

// Tells to which page an outline item leads.
class PageFinder {
 public:
  PageFinder(PdfDocument& document, NamedDestinations named, std::span<const ObjectId> page_ids)
      : document_(document), named_(std::move(named)), page_count_(page_ids.size()) {
    // Pages are looked up by object number without the generation. If a number occurs twice,
    // try_emplace keeps the first index.
    for (std::size_t index = 0; index < page_ids.size(); ++index)
      indexes_.try_emplace(page_ids[index].number, index);
  }

  // Counted from 1, with 0 for none.
  Result<std::size_t> page_number(const PdfObject& item) {
    // /Dest wins over /A when an item has both.
    const PdfObject& target = item.get(item.get("Dest").is_null() ? "A" : "Dest");
    const std::optional<Array> destination = resolve_outline_destination(document_, target, named_);
    if (!destination || destination->empty()) return 0;
    const std::optional<std::size_t> index = page_index(destination->front());
    return index && TRY(has_valid_view(*destination)) ? *index + 1 : 0;
  }

 private:
  // A destination names its page by a reference or by an index counted from 0.
  std::optional<std::size_t> page_index(const PdfObject& page) const {
    if (const ObjectId* id = page.as_reference()) {
      const auto found = indexes_.find(id->number);
      return found != indexes_.end() ? std::optional(found->second) : std::nullopt;
    }
    const double number = page.as_f64().value_or(-1);
    const auto index = saturating_cast<std::size_t>(std::round(number));
    // The sign is tested on the unrounded number, so 2.4 means index 2, but -0.4 is no page
    // although it rounds to 0. A value that is no number became -1 and fails here, as does NaN.
    return number >= 0 && index < page_count_ ? std::optional(index) : std::nullopt;
  }

  // The element after the page must be a name and the later ones numbers or null. A destination
  // that holds just the page passes.
  Result<bool> has_valid_view(const Array& destination) {
    if (destination.size() > max_destination_size) return false;
    for (std::size_t i = 1; i < destination.size(); ++i) {
      const Result<PdfObject> element = document_.resolve_reference(destination[i]);
      const bool valid =
          element && (i == 1 ? element->as_name().has_value() : element->as_f64() || element->is_null());
      if (!valid) return false;
      // Names, numbers and null are all tokens, so the checks above make as_token() non-null.
      TRY(document_.budget().reserve(element->as_token()->text.size() + PdfBudget::bytes_per_step));
    }
    return true;
  }

  PdfDocument& document_;
  NamedDestinations named_;
  std::size_t page_count_;
  std::map<std::uint64_t, std::size_t> indexes_;  // By object number.
};

std::string read_title(PdfDocument& document, const PdfObject& item) {
  const PdfObject title = document.entry_or_null(item, "Title");
  return title.as_string() != nullptr ? decode_text_string(title.as_string()->bytes) : "";
}

struct PendingItem {
  PdfObject item;
  std::uint64_t level = 1;
};

}  // namespace

Result<std::vector<OutlineEntry>> read_outline(PdfDocument& document, const PdfObject& catalog,
                                               std::span<const ObjectId> page_ids) {
  std::vector<OutlineEntry> entries;
  const PdfObject root = document.entry_or_null(catalog, "Outlines");
  TRY(document.check_limits());
  if (root.get("First").is_null()) return entries;

  PageFinder finder(document, TRY(collect_named_destinations(document, catalog)), page_ids);
  std::set<ObjectId> visited;
  std::vector<PendingItem> stack = {{root.get("First")}};
  while (!stack.empty()) {
    TRY(document.budget().charge_working_memory());
    auto [item, level] = std::move(stack.back());
    stack.pop_back();
    if (const ObjectId* id = item.as_reference()) {
      // Stops cycles and shared items: a reference met a second time is dropped with all that
      // hangs from it.
      if (!visited.insert(*id).second) continue;
      item = document.fetch_object(*id).value_or(PdfObject());
    }
    // The sibling is pushed first so that the child is popped first, which puts an item's whole
    // subtree before its next sibling. Both values may be moved out, as the code below reads other
    // keys.
    if (PdfObject* next = item.find("Next")) stack.push_back({std::move(*next), level});
    if (PdfObject* first = item.find("First")) stack.push_back({std::move(*first), level + 1});
    std::string title = read_title(document, item);
    // The children are already on the stack and keep their level, so a child of an untitled top
    // item is still reported at level 2.
    if (title.empty()) continue;
    const std::size_t page = TRY(finder.page_number(item));
    entries.push_back({std::move(title), std::to_string(level), std::to_string(page)});
  }
  TRY(document.check_limits());
  return entries;
}

}  // namespace vexa::pdf
