// Fetching objects, and following references.
#include "pdf/reader/document.h"

#include "base/arithmetic.h"
#include "pdf/reader/object_scan.h"
#include "pdf/reader/object_stream.h"
#include "pdf/reader/parser.h"
#include "pdf/reader/security/decryption.h"

namespace vexa::pdf {
namespace {

// Counts fetches, so a cycle of references ends here as well.
constexpr int max_reference_hops = 99;
constexpr std::size_t max_nested_object_streams = 64;
constexpr std::uint64_t allowance_per_warning = 128;

}  // namespace

Result<PdfObject> PdfDocument::fetch_object(ObjectId id) { return TRY(fetch_object_or_stream(id)).object; }

Result<StreamLookup> PdfDocument::fetch_object_or_stream(ObjectId id) {
  // Looked up before the cross-references, so a cached object also answers for an id that the file
  // lacks. Each hit returns a copy and reserves memory for it again.
  if (const auto cached = object_cache_.find(id); cached != object_cache_.end()) {
    TRY(budget_.charge_working_memory());
    TRY(budget_.reserve(object_memory_cost(cached->second)));
    return StreamLookup{cached->second, id};
  }
  TRY(budget_.poll());
  const auto entry = xref_.find(id);
  // An id without an entry is null and gives no warning, unlike the entries that reach the end of
  // this method.
  if (entry == xref_.end()) return StreamLookup{PdfObject(), id};
  if (const auto* offset = std::get_if<AtOffset>(&entry->second)) {
    return read_object_at_offset(id, offset->position);
  }
  if (const auto* compressed = std::get_if<InObjectStream>(&entry->second)) {
    return StreamLookup{TRY(read_compressed_object(id, *compressed)), id};
  }
  // Reached for entries with no place to read from, such as the MissingObject that
  // `reconstruct_xref` leaves behind.
  return null_with_warning(
      id, {.message = fmt::format("object {} {} not found in file after regenerating cross reference table",
                                  id.number, id.generation)});
}

bool PdfDocument::is_lost(ObjectId id) const {
  const auto entry = xref_.find(id);
  // A fetch can start a reconstruction that changes this answer, so ask after fetching.
  return entry != xref_.end() && std::holds_alternative<MissingObject>(entry->second);
}

Result<StreamLookup> PdfDocument::read_object_at_offset(ObjectId id, std::uint64_t position) {
  // While reconstruction is unavailable, as during the scan itself, offset 0 is read like any
  // other.
  if (position == 0 && reconstruction_state_ != Reconstruction::unavailable) {
    return null_with_warning(
        id, {fmt::format(" (object {} {})", id.number, id.generation),
             "object has offset 0 - a common error handled correctly by this and most other applications"});
  }
  PdfLexer lexer(source_, position);
  const std::optional<ObjectId> header = lexer.read_object_header();
  // Charges the distance read; the subtraction stops at 0 instead of wrapping if the lexer stands
  // before `position`.
  TRY(budget_.poll(saturating_sub(lexer.position(), position)));
  // No header at all, another number and another generation all count as a mismatch.
  if (header != id) {
    if (reconstruction_state_ != Reconstruction::available) {
      return fail("object {} {} is not at its offset", id.number, id.generation);
    }
    warnings_.push_back({"", "file is damaged"});
    warnings_.push_back(
        {fmt::format(" (object {} {}, offset {})", id.number, id.generation, position),
         header ? fmt::format("expected {} {} obj", id.number, id.generation) : "expected n n obj"});
    warnings_.push_back({"", "Attempting to reconstruct cross-reference table"});
    TRY(reconstruct_xref());
    // Starts from the top because the entry may now have another offset or be missing. This cannot
    // recurse without end: `reconstruct_xref` leaves the state at done, and a further mismatch
    // then fails.
    return fetch_object_or_stream(id);
  }

  StreamLookup fetched{TRY(parse_object(lexer, budget_)), id};
  const std::size_t value_end = lexer.position();
  lexer.skip_whitespace_and_comments();
  TRY(budget_.poll(lexer.position() - value_end));
  // The rest begins with the keyword and so is never empty, which is what makes `is_stream` true.
  if (lexer.starts_with("stream")) fetched.stream_text = lexer.rest();
  fetched.unterminated = !fetched.is_stream() && !lexer.starts_with("endobj");
  if (security_handler_) {
    TRY(budget_.reserve(object_memory_cost(fetched.object)));
    TRY(decrypt_fetched_strings(*security_handler_, id, fetched.object, budget_));
  }
  return fetched;
}

// Its strings were decrypted with the stream that holds it.
Result<PdfObject> PdfDocument::read_compressed_object(ObjectId id, InObjectStream entry) {
  const ObjectStream& stream = *TRY(object_stream(entry.stream_number));
  // The member's own number is compared, so that a wrong index cannot return a different object.
  if (entry.index >= stream.members.size() || stream.members[entry.index].number != id.number) {
    return fail("object {} is not in its object stream", id.number);
  }
  const ByteView text = stream.member_text(entry.index);
  // Charged on every fetch, since only the object stream is cached and not the parsed member.
  TRY(budget_.charge_decoded(text.size()));
  PdfLexer lexer(text);
  return parse_object(lexer, budget_);
}

Result<const ObjectStream*> PdfDocument::object_stream(std::uint64_t number) {
  // This creates an empty slot. The reference stays valid while nested loads add others, because a
  // std::map does not move its elements. A failed load leaves the slot empty, so a later call
  // tries again.
  std::shared_ptr<const ObjectStream>& cached = object_stream_cache_[number];
  if (cached) return cached.get();
  // With 64 streams already loading, the size test fails first and inserts nothing. Otherwise the
  // insertion fails if this number is already being loaded, as when stream 5 needs an object
  // stored in stream 5.
  if (object_streams_loading_.size() >= max_nested_object_streams ||
      !object_streams_loading_.insert(number).second) {
    return fail("object streams depend on each other");
  }
  Result<ObjectStream> stream = read_object_stream(*this, number);
  // Erased before the result is tested: an early return would leave the number marked, and later
  // loads would be reported as a cycle.
  object_streams_loading_.erase(number);
  cached = std::make_shared<const ObjectStream>(TRY(std::move(stream)));
  return cached.get();
}

Result<StreamLookup> PdfDocument::null_with_warning(ObjectId id, DocumentWarning warning) {
  // Each id warns once, however often it is fetched. It is recorded only after both charges
  // succeed.
  if (!warned_objects_.contains(id)) {
    TRY(budget_.charge_working_memory());
    // A context of 15 bytes and a message of 40 are charged as 183.
    TRY(budget_.charge_decoded(warning.context.size() + warning.message.size() + allowance_per_warning));
    warned_objects_.insert(id);
    warnings_.push_back(std::move(warning));
  }
  return StreamLookup{PdfObject(), id};
}

Status PdfDocument::reconstruct_xref() {
  // The scan itself fetches indirect stream lengths, and must not start another.
  reconstruction_state_ = Reconstruction::unavailable;
  // If the scan fails, the state stays unavailable, so no second attempt is made.
  const ObjectScan scan = TRY(scan_objects(*this));

  // Decides whether an entry in an object stream outlives a plain object found by the scan. With
  // the plain object at 500, a holding stream at 900 is later and keeps the entry, while one at
  // 300 gives way. A holder that the scan did not find gives way too.
  const auto superseded_by_object_stream = [&](ObjectId id, AtOffset found) {
    const auto entry = xref_.find(id);
    const auto* compressed = entry != xref_.end() ? std::get_if<InObjectStream>(&entry->second) : nullptr;
    const auto holder =
        compressed ? find_uncompressed(scan.objects, compressed->stream_number) : std::nullopt;
    return holder && holder->second.position > found.position;
  };
  // Old offsets are dropped before the found ones go in, or those would be wiped as well. What the
  // scan does not find stays marked as missing, which `is_lost` relies on. Entries in object
  // streams are kept.
  for (auto& [id, entry] : xref_) {
    if (std::holds_alternative<AtOffset>(entry)) entry = MissingObject{};
  }
  for (const auto& [id, entry] : scan.objects) {
    if (!superseded_by_object_stream(id, std::get<AtOffset>(entry))) xref_.insert_or_assign(id, entry);
  }
  reconstruction_state_ = Reconstruction::done;
  return {};
}

Result<PdfObject> PdfDocument::resolve_reference(const PdfObject& value) {
  if (const ObjectId* id = value.as_reference()) return fetch_object(*id);
  // A direct value is copied, so the charge grows with its size.
  TRY(budget_.poll(object_byte_size(value)));
  return value;
}

Result<PdfObject> PdfDocument::resolve_reference_chain(const PdfObject& value) {
  PdfObject resolved = TRY(resolve_reference(value));
  // `hops` starts at 1 because the first fetch is already done. At 99, that many fetches have been
  // made, and a value that is still a reference fails.
  for (int hops = 1; resolved.as_reference() != nullptr; ++hops) {
    if (hops == max_reference_hops) return fail("too many references in a row");
    resolved = TRY(fetch_object(*resolved.as_reference()));
  }
  return resolved;
}

Result<PdfObject> PdfDocument::resolve_entry(const PdfObject& dictionary, std::string_view key) {
  if (const Dictionary* entries = dictionary.as_dictionary()) TRY(budget_.poll(entries->size()));
  return resolve_reference_chain(dictionary.get(key));
}

Result<StreamLookup> PdfDocument::resolve_object_or_stream(const PdfObject& value) {
  // A direct value gets no id and no stream text, so it is never a stream.
  if (value.as_reference() == nullptr) return StreamLookup{TRY(resolve_reference(value))};
  std::set<ObjectId> visited;
  ObjectId id = *value.as_reference();
  while (true) {
    StreamLookup fetched = TRY(fetch_object_or_stream(id));
    if (fetched.is_stream() || fetched.object.as_reference() == nullptr) return fetched;
    // Inserted after the fetch, so in a cycle from 1 to 2 and back, object 1 is fetched twice
    // before this fails.
    if (!visited.insert(id).second) return fail("references form a cycle");
    id = *fetched.object.as_reference();
  }
}

std::string document_limit_message(const PdfDocument& document, std::string_view otherwise) {
  // The limit takes precedence because the failure being reported may only be its consequence.
  const Status limits = document.check_limits();
  return limits ? std::string(otherwise) : limits.error().message;
}

}  // namespace vexa::pdf
