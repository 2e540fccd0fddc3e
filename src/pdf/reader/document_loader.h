#pragma once

#include <optional>

#include "pdf/reader/document.h"

namespace vexa::pdf {

// The work of parse_document: gives a document its cross-references, its trailer and its security handler.
class DocumentLoader {
 public:
  DocumentLoader(ByteView source, const OpenOptions& options) : document_(source), options_(options) {}

  Result<PdfDocument> load(const ReaderContext& context) &&;

 private:
  // The objects that could serve as /Root and /Info.
  struct Candidates {
    std::optional<ObjectId> catalog;
    std::optional<ObjectId> info;
  };

  Status open();
  Result<bool> open_by_xref();
  Status install_security_handler();

  // In recovery.cpp.
  Status recover_document();
  void note_catalog_or_info(ObjectId id, const PdfObject& object, Candidates& candidates);
  Status add_object_stream_members(const std::map<std::uint64_t, ObjectId>& streams_by_position);
  Status complete_candidates(Candidates& candidates);

  PdfDocument document_;
  const OpenOptions& options_;
};

}  // namespace vexa::pdf
