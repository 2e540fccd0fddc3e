// An opened PDF file, whose objects and streams are read on demand and under a budget.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/reader/object.h"
#include "pdf/reader/pdf_budget.h"
#include "pdf/reader/stream_data.h"
#include "pdf/reader/xref_entry.h"

namespace vexa::pdf {

inline constexpr std::string_view invalid_pdf_password = "Invalid PDF password";
inline constexpr std::string_view invalid_object_graph = "invalid PDF object graph";
inline constexpr std::string_view encrypted_pdf_refused = "encrypted PDF refused";

// What a document needs of whoever reads it.
struct ReaderContext {
  // With a pool, the decoded-byte allowance is what that pool has left once the file is charged to it.
  PdfLimits limits;

  // Asked about each Flate stream that is complete but for its zlib checksum; success accepts the stream.
  // Without it such streams fail.
  std::function<Status()> accept_missing_checksum;
};

struct OpenOptions {
  std::string password;  // Raw bytes.

  // Fail with `encrypted_pdf_refused` when there is an /Encrypt entry, before any password is tried.
  bool refuse_encrypted = false;
};

// An object together with the place of its stream data, if it has any.
struct StreamLookup {
  PdfObject object;
  std::optional<ObjectId> id;  // Of the last reference followed. A stream always has one.
  ByteView stream_text;        // The file from the keyword "stream" on; empty for a plain object.
  bool unterminated = false;   // Neither "endobj" nor "stream" follows it, so it may have been misread.

  bool is_stream() const { return !stream_text.empty(); }
};

struct DocumentWarning {
  std::string context;
  std::string message;

  bool operator==(const DocumentWarning&) const = default;
};

struct ObjectStream;
struct SecurityHandler;

// Borrows the bytes of the file. For one thread at a time.
//
// A failure says what was wrong, but code that forgives failures must end with check_limits(): once a limit
// has been passed, any read may fail.
class PdfDocument {
 public:
  // A document that holds no objects, for decoding streams that belong to no file.
  static Result<PdfDocument> without_file(ReaderContext context) {
    PdfDocument document{ByteView()};
    TRY(document.adopt_context(std::move(context)));
    return document;
  }

  // The object, decrypted. One that the file does not hold is null (ISO 32000-1, 7.3.10); one that it holds
  // but that cannot be read fails. Every call parses and charges anew.
  Result<PdfObject> fetch_object(ObjectId id);
  Result<StreamLookup> fetch_object_or_stream(ObjectId id);

  // One hop: fetches a reference, and copies anything else.
  Result<PdfObject> resolve_reference(const PdfObject& value);

  // Follows up to 99 references to a direct value.
  Result<PdfObject> resolve_reference_chain(const PdfObject& value);

  // The direct value under a key; null when there is none or `dictionary` is no dictionary.
  Result<PdfObject> resolve_entry(const PdfObject& dictionary, std::string_view key);

  // The same two for readers that take what they cannot read as absent.
  PdfObject resolve_or_null(const PdfObject& value) {
    return resolve_reference_chain(value).value_or(PdfObject());
  }
  PdfObject entry_or_null(const PdfObject& dictionary, std::string_view key) {
    return resolve_entry(dictionary, key).value_or(PdfObject());
  }

  // Follows references to a plain object or a stream. Fails for a cycle.
  Result<StreamLookup> resolve_object_or_stream(const PdfObject& value);

  // The data as it stands in the file. All of these fail for what is no stream.
  Result<ByteView> read_stream_data(const StreamLookup& stream);

  // The data decrypted but still encoded. Brings the dictionary into line: its /Length, and no /Crypt filter.
  Result<StreamData> decrypt_stream(StreamLookup& stream);

  // Applies /Filter with /DecodeParms. DCTDecode, JPXDecode and JBIG2Decode leave the data as it is;
  // CCITTFaxDecode and unknown filters fail. The output is charged to the decoded-byte allowance.
  Result<StreamData> decode_stream_filters(const PdfObject& dictionary, StreamData data);

  // The data decrypted and decoded.
  Result<StreamData> load_stream_data(ObjectId id);
  Result<StreamData> load_stream_data(StreamLookup stream);

  // From now on fetches give `object`, without stream data, in place of what the file holds.
  void cache_object(ObjectId id, PdfObject object) { object_cache_.insert_or_assign(id, std::move(object)); }

  PdfBudget& budget() { return budget_; }
  const PdfBudget& budget() const { return budget_; }
  const PoolRef& pool() const { return budget_.pool(); }
  const StopTest& stop_test() const { return budget_.stop_test(); }
  Status check_limits() const { return budget_.check_limits(); }

  // Starts afresh under other limits, as if the file had just been opened with them but its cross-references
  // had cost no steps. The old context is not used again.
  Status renew(ReaderContext context);

  ByteView source() const { return source_; }
  const PdfObject& trailer() const { return trailer_; }
  const XrefMap& xref() const { return xref_; }
  const std::vector<DocumentWarning>& warnings() const { return warnings_; }
  bool is_encrypted() const { return security_handler_ != nullptr; }

  // The file's cross-references were unusable, and it was opened by scanning.
  bool recovered() const { return recovered_; }

  // Whether a fetch gives null because damage has destroyed the object, and not because there never was one.
  bool is_lost(ObjectId id) const;

  // The trailer's /Root, which an opened document always has.
  ObjectId catalog_id() const { return *trailer_.get("Root").as_reference(); }
  Result<PdfObject> fetch_catalog() { return fetch_object(catalog_id()); }

 private:
  friend class DocumentLoader;

  enum class Reconstruction { unavailable, available, done };

  explicit PdfDocument(ByteView source) : source_(source) {}

  Result<StreamLookup> read_object_at_offset(ObjectId id, std::uint64_t position);
  Result<PdfObject> read_compressed_object(ObjectId id, InObjectStream entry);
  Result<const ObjectStream*> object_stream(std::uint64_t number);
  Result<StreamLookup> null_with_warning(ObjectId id, DocumentWarning warning);
  Status reconstruct_xref();
  Status adopt_context(ReaderContext context);

  ByteView source_;
  PdfBudget budget_;
  std::function<Status()> accept_missing_checksum_;
  PdfObject trailer_;
  XrefMap xref_;
  std::shared_ptr<const SecurityHandler> security_handler_;
  std::map<ObjectId, PdfObject> object_cache_;
  std::map<std::uint64_t, std::shared_ptr<const ObjectStream>> object_stream_cache_;
  std::set<std::uint64_t> object_streams_loading_;
  std::set<const std::uint8_t*> charged_streams_;
  std::set<ObjectId> warned_objects_;
  std::vector<DocumentWarning> warnings_;
  Reconstruction reconstruction_state_ = Reconstruction::unavailable;
  bool recovered_ = false;
};

// Opens a file, by scanning it if its cross-references are unusable. `source` must outlive the document.
Result<PdfDocument> parse_document(ByteView source, const ReaderContext& context = {},
                                   const OpenOptions& options = {});

// What to report for a failed operation: the limit that was passed, else `otherwise`.
std::string document_limit_message(const PdfDocument& document,
                                   std::string_view otherwise = invalid_object_graph);

}  // namespace vexa::pdf
