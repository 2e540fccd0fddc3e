// Opening a file whose cross-references are unusable.
#include <algorithm>

#include "pdf/reader/document_loader.h"
#include "pdf/reader/file_header.h"
#include "pdf/reader/object_scan.h"
#include "pdf/reader/object_stream.h"

namespace vexa::pdf {
namespace {

bool has(const PdfObject& dictionary, std::string_view key) { return !dictionary.get(key).is_null(); }

// Where a trailer's /Root leads while the members of object streams are still unknown.
enum class RootState { usable, unreadable, without_page_tree, unusable };

// Gives nothing both for an id that the scan did not find and for an object that cannot be read;
// examine_root treats the two alike.
std::optional<PdfObject> fetch_if_scanned(PdfDocument& document, ObjectId id) {
  if (!document.xref().contains(id)) return std::nullopt;
  Result<PdfObject> object = document.fetch_object(id);
  return object ? std::optional(std::move(*object)) : std::nullopt;
}

// Follows /Root to the catalog and /Pages to the tree. A reference that cannot be followed yet
// counts as unreadable rather than unusable, since its target may still turn up in an object
// stream.
RootState examine_root(PdfDocument& document, const PdfObject& trailer) {
  const ObjectId* root = trailer.get("Root").as_reference();
  if (root == nullptr) return RootState::unusable;
  const std::optional<PdfObject> catalog = fetch_if_scanned(document, *root);
  if (!catalog) return RootState::unreadable;
  if (catalog->as_dictionary() == nullptr) return RootState::unusable;

  const PdfObject& pages = catalog->get("Pages");
  if (pages.as_dictionary() != nullptr) return RootState::usable;
  if (pages.as_reference() == nullptr) return RootState::without_page_tree;
  const std::optional<PdfObject> tree = fetch_if_scanned(document, *pages.as_reference());
  if (!tree) return RootState::unreadable;
  return tree->as_dictionary() != nullptr ? RootState::usable : RootState::unusable;
}

struct TrailerChoice {
  PdfObject trailer = Dictionary();
  bool rejected_catalog = false;
};

// The last acceptable trailer, but one with /Encrypt beats one without, and after that one with an /ID.
TrailerChoice choose_trailer(PdfDocument& document, std::vector<PdfObject> trailers,
                             bool has_object_streams) {
  const auto rank = [](const PdfObject& trailer) {
    return std::pair(has(trailer, "Encrypt"), trailer.get("ID").as_array() != nullptr);
  };
  TrailerChoice choice;
  // The empty default ranks lowest, so the first acceptable trailer replaces it, and a later one
  // of equal rank replaces that. The pair compares /Encrypt first: a trailer with only /Encrypt
  // beats one with only an /ID, wherever they stand.
  auto best = rank(choice.trailer);
  for (PdfObject& trailer : trailers) {
    const RootState root = examine_root(document, trailer);
    // Remembered even if another trailer is chosen, so that recover_document can report the lack
    // of a page tree when no other catalog turns up.
    if (root == RootState::without_page_tree) choice.rejected_catalog = true;
    const bool acceptable =
        root == RootState::usable || (root == RootState::unreadable && has_object_streams);
    if (acceptable && rank(trailer) >= best) {
      best = rank(trailer);
      choice.trailer = std::move(trailer);
    }
  }
  return choice;
}

void supply_reference(PdfObject& trailer, std::string_view key, std::optional<ObjectId> id) {
  if (id && !has(trailer, key)) dictionary_set(*trailer.as_dictionary(), key, *id);
}

}  // namespace

Status DocumentLoader::recover_document() {
  if (!find_header(document_.source_)) return fail(invalid_object_graph);
  ObjectScan scan = TRY(with_message(scan_objects(document_), invalid_object_graph));
  document_.recovered_ = true;
  // The scanned entries must be in place before the loop below, which fetches objects through
  // them.
  document_.xref_ = std::move(scan.objects);

  Candidates candidates;
  std::map<std::uint64_t, ObjectId> object_streams;
  for (const ObjectId id : scan.order) {
    const StreamLookup object = TRY(with_message(document_.fetch_object_or_stream(id), invalid_object_graph));
    // This runs before the security handler is installed. That does no harm, because only names
    // and the presence of keys are looked at, not the contents of strings.
    note_catalog_or_info(id, object.object, candidates);
    if (is_object_stream(document_, object)) {
      // Keyed by file position, so that add_object_stream_members goes through the streams in file
      // order.
      object_streams.emplace(std::get<AtOffset>(document_.xref_.at(id)).position, id);
    }
  }

  const bool encrypted =
      std::ranges::any_of(scan.trailers, [](const PdfObject& t) { return has(t, "Encrypt"); });
  if (encrypted && options_.refuse_encrypted) return fail(encrypted_pdf_refused);
  TrailerChoice choice = choose_trailer(document_, std::move(scan.trailers), !object_streams.empty());
  // Another trailer declares encryption but was not acceptable. Going on without its /Encrypt
  // would treat encrypted data as plain.
  if (encrypted && !has(choice.trailer, "Encrypt")) return fail(invalid_object_graph);
  PdfObject& trailer = document_.trailer_ = std::move(choice.trailer);
  // Has to come before the object streams are opened, since their data may itself be encrypted.
  TRY(install_security_handler());

  TRY(add_object_stream_members(object_streams));
  TRY(complete_candidates(candidates));
  if (!candidates.catalog && choice.rejected_catalog && !has(trailer, "Root")) {
    return fail("unable to find page tree");
  }
  // A /Root or /Info that the chosen trailer already has is kept; the candidates only fill gaps.
  supply_reference(trailer, "Root", candidates.catalog);
  supply_reference(trailer, "Info", candidates.info);
  // Done last and without overwriting, so a damaged object that also has a readable copy in an
  // object stream keeps that copy's entry.
  for (const ObjectId id : scan.damaged) document_.xref_.try_emplace(id, MissingObject{});
  return {};
}

void DocumentLoader::note_catalog_or_info(ObjectId id, const PdfObject& object, Candidates& candidates) {
  // Each find overwrites the one before, so of several catalogs the last one visited wins.
  if (document_.entry_or_null(object, "Type").is_name("Catalog")) candidates.catalog = id;
  if (has(object, "Title") || has(object, "Author") || has(object, "Producer")) candidates.info = id;
}

// Of several versions of an object, the one that stands last in the file is the newest.
Status DocumentLoader::add_object_stream_members(
    const std::map<std::uint64_t, ObjectId>& streams_by_position) {
  for (const auto& [position, stream_id] : streams_by_position) {
    const Result<const ObjectStream*> stream = document_.object_stream(stream_id.number);
    // An unreadable stream is skipped, but not if a limit was the cause. The test must therefore
    // stand before the skip.
    TRY(document_.check_limits());
    if (!stream) continue;
    const std::vector<ObjectStream::Member>& members = (*stream)->members;
    for (std::size_t index = 0; index < members.size(); ++index) {
      const auto in_body = find_uncompressed(document_.xref_, members[index].number);
      // With the stream at 500, a copy of the object in the body at 900 is newer and stays; with
      // the stream at 1200, the member takes its place. Members of a later stream likewise replace
      // those of an earlier one.
      if (in_body && in_body->second.position >= position) continue;
      // Objects in object streams have generation 0 by definition.
      document_.xref_.insert_or_assign({members[index].number, 0}, InObjectStream{stream_id.number, index});
    }
  }
  return {};
}

// Looks in the object streams for what the body of the file did not have.
Status DocumentLoader::complete_candidates(Candidates& candidates) {
  if (candidates.catalog && candidates.info) return {};
  // Collected apart, because noting them directly would overwrite a catalog or info dictionary
  // already found in the body.
  Candidates compressed;
  for (const auto& [id, entry] : document_.xref_) {
    if (!std::holds_alternative<InObjectStream>(entry)) continue;
    if (const Result<PdfObject> object = document_.fetch_object(id))
      note_catalog_or_info(id, *object, compressed);
    TRY(document_.check_limits());
  }
  if (!candidates.catalog) candidates.catalog = compressed.catalog;
  if (!candidates.info) candidates.info = compressed.info;
  return {};
}

}  // namespace vexa::pdf
