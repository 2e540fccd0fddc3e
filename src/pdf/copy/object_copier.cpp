/*
 * Copies source values by putting new numbers in place of their references. renumber() rebuilds
 * one value and queues each object that it meets for the first time; copy_object_graph() works the
 * queue off until nothing is left. `renumbered_` lasts from call to call, so an object is not
 * copied again for a later reference and cycles come to an end. Callers steer references by
 * changing that table with set_number().
 */
#include "pdf/copy/object_copier.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t cost_per_numbered_object = 48;

}  // namespace

// Tokens are written as they stand, and no token of a source holds a blank.
PdfObject settled_reference(std::uint64_t output_number) {
  // Output number 7 gives the token "7 0 R". renumber() returns a token unchanged, whereas it
  // would take a real reference for one to a source object.
  return Token{fmt::format("{} 0 R", output_number)};
}

Result<PdfObject> ObjectCopier::copy_object_graph(const PdfObject& value) {
  PdfObject copy = TRY(renumber(value, 0));
  // Indirect objects wait in a queue and are not copied recursively, so a long chain of references
  // uses no stack. The depth limit thus applies to the direct nesting within one object.
  while (!pending_.empty()) {
    // Taken out by value, because the copying may add to `pending_` and move its elements.
    const PendingObject next = pending_.back();
    pending_.pop_back();
    TRY(copy_indirect_object(next));
  }
  return copy;
}

// Does not connect a source object with the number; a caller that wants references to lead here
// has to call set_number().
Status ObjectCopier::copy_into(std::uint64_t output_number, const PdfObject& value) {
  return output_.store(output_number, TRY(copy_object_graph(value)));
}

std::optional<std::uint64_t> ObjectCopier::number_of(ObjectId id) const {
  const auto found = renumbered_.find(id);
  return found != renumbered_.end() ? std::optional(found->second) : std::nullopt;
}

void ObjectCopier::set_number(ObjectId id, std::optional<std::uint64_t> output_number) {
  if (output_number) {
    // Replaces an earlier number without touching what was written already; references copied from
    // now on use the new one.
    renumbered_[id] = *output_number;
  } else {
    renumbered_.erase(id);
  }
}

Status ObjectCopier::charge_memory(std::uint64_t bytes) const {
  TRY(reserve_pool_bytes(document_.pool(), bytes));
  return document_.budget().poll(bytes);
}

Status ObjectCopier::copy_indirect_object(PendingObject object) {
  StreamLookup fetched = TRY(document_.fetch_object_or_stream(object.id));
  // An object that is cut short fails the copy instead of entering the new file incomplete.
  if (fetched.unterminated) return fail("object {} {} has no end", object.id.number, object.id.generation);
  if (!fetched.is_stream()) return output_.store(object.output_number, TRY(renumber(fetched.object, 0)));

  const StreamData data = TRY(document_.decrypt_stream(fetched));
  Dictionary* const entries = TRY(required(fetched.object.as_dictionary(), "stream without a dictionary"));
  // Decryption can change the size of the data, so /Length is set before the dictionary is
  // renumbered and stored.
  dictionary_set_length(*entries, data.size());
  return output_.store_stream(object.output_number, TRY(renumber(fetched.object, 0)), data.view());
}

Result<PdfObject> ObjectCopier::renumber(const PdfObject& value, int depth) {
  // Where destinations are put in, a value may grow at any level.
  if (depth == 0 || !destinations_.empty()) TRY(charge_memory(object_memory_cost(value)));
  if (depth > max_copy_depth) return fail("PDF value nested too deeply");
  if (const ObjectId* id = value.as_reference()) return renumber_reference(*id);
  if (value.as_dictionary() != nullptr) return renumber_dictionary(value, depth);
  // Numbers, strings, names and tokens hold no references and are returned as they are.
  if (value.as_array() == nullptr) return value;

  Array copy;
  copy.reserve(value.as_array()->size());
  for (const PdfObject& element : *value.as_array()) copy.push_back(TRY(renumber(element, depth + 1)));
  return copy;
}

Result<PdfObject> ObjectCopier::renumber_dictionary(const PdfObject& dictionary, int depth) {
  const bool has_names = !destinations_.empty();
  // /D names a destination just in a GoTo action. Elsewhere it means something else, such as the
  // pressed state in an appearance dictionary.
  const bool is_go_to = has_names && dictionary.find("D") != nullptr &&
                        document_.entry_or_null(dictionary, "S").is_name("GoTo");
  Dictionary copy;
  copy.reserve(dictionary.as_dictionary()->size());
  for (const auto& [key, value] : *dictionary.as_dictionary()) {
    std::optional<PdfObject> destination;
    if ((has_names && key == "Dest") || (is_go_to && key == "D")) destination = explicit_destination(value);
    // A destination that was put in is still a source value, so the page to which it leads needs
    // renumbering as well. Where none was found, the original value is copied.
    PdfObject copied = TRY(renumber(destination ? *destination : value, depth + 1));
    copy.push_back({key, std::move(copied)});
  }
  return copy;
}

Result<PdfObject> ObjectCopier::renumber_reference(ObjectId id) {
  // This comes before the page test, so that pages that were given a number stay reachable. Other
  // nodes of the page tree become null; otherwise one /Parent entry could draw the whole source
  // into the copy.
  if (const auto number = number_of(id)) return reference_to(*number);
  if (pages_.nodes.contains(id)) return PdfObject();
  TRY(charge_memory(cost_per_numbered_object));
  const std::uint64_t number = output_.reserve();
  // The number is recorded before the object is copied. If A refers to B and B back to A, the
  // second reference finds the number and queues nothing.
  renumbered_.emplace(id, number);
  pending_.push_back({id, number});
  return reference_to(number);
}

// Nothing unless the value is the name of a destination.
std::optional<PdfObject> ObjectCopier::explicit_destination(const PdfObject& value) {
  // The name may itself stand behind a reference. An explicit destination is an array and passes
  // through unchanged.
  const PdfObject name = document_.resolve_or_null(value);
  if (name.as_string() == nullptr && !name.as_name()) return std::nullopt;
  return resolve_outline_destination(document_, name, destinations_);
}

}  // namespace vexa::pdf
