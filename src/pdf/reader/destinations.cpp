/*
 * Gathers the named destinations of a document into one map, and reduces an outline target to an
 * explicit array. Strings and name objects are both decoded to text, so either kind finds the same
 * entry. Single values that cannot be read are taken as absent.
 */
#include "pdf/reader/destinations.h"

#include "pdf/reader/text_string.h"
#include "pdf/reader/tree_pairs.h"

namespace vexa::pdf {
namespace {

std::optional<std::string> destination_name(const PdfObject& value) {
  if (const PdfString* string = value.as_string()) return decode_text_string(string->bytes);
  if (const std::optional<std::string_view> name = value.as_name()) return decode_name(*name);
  return std::nullopt;
}

// Null for an action of another kind than go-to.
PdfObject target_of_action(PdfDocument& document, const PdfObject& action) {
  const PdfObject kind = document.entry_or_null(action, "S");
  // A missing /S, or one that is no token, still passes as go-to.
  if (kind.as_token() != nullptr && !kind.is_null() && !kind.is_name("GoTo")) return {};
  // The entry is not resolved for this test, so a reference to null still selects /D.
  return document.entry_or_null(action, action.get("D").is_null() ? "Dest" : "D");
}

}  // namespace

Result<NamedDestinations> collect_named_destinations(PdfDocument& document, const PdfObject& catalog) {
  NamedDestinations named;
  const PdfObject trees = document.entry_or_null(catalog, "Names");
  std::vector<TreePair> pairs = TRY(collect_tree_pairs(document, trees.get("Dests"), "Names"));
  for (TreePair& pair : pairs) {
    if (auto name = destination_name(document.resolve_or_null(pair.key))) {
      // `try_emplace` leaves an existing entry alone, which keeps the first of two equal names.
      named.try_emplace(std::move(*name), std::move(pair.value));
    }
  }
  if (PdfObject dests = document.entry_or_null(catalog, "Dests");
      Dictionary* entries = dests.as_dictionary()) {
    for (DictEntry& entry : *entries) named.insert_or_assign(decode_name(entry.key), std::move(entry.value));
  }
  // The lookups above turn failures into null, so without this a passed limit would look like a
  // document with fewer names.
  TRY(document.check_limits());
  return named;
}

std::optional<Array> resolve_outline_destination(PdfDocument& document, const PdfObject& value,
                                                 const NamedDestinations& named) {
  PdfObject target = document.resolve_or_null(value);
  if (target.as_dictionary() != nullptr) target = target_of_action(document, target);
  // Only one name is looked up: if its value is again a name, the array test below rejects it.
  if (const std::optional<std::string> name = destination_name(target)) {
    const auto found = named.find(*name);
    if (found == named.end()) return std::nullopt;
    target = document.resolve_or_null(found->second);
    if (target.as_dictionary() != nullptr) target = document.entry_or_null(target, "D");
  }
  if (target.as_array() == nullptr) return std::nullopt;
  return std::move(*target.as_array());
}

}  // namespace vexa::pdf
