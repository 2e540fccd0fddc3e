// Object streams (ISO 32000-1, 7.5.7).
#pragma once

#include <vector>

#include "pdf/reader/document.h"

namespace vexa::pdf {

struct ObjectStream {
  struct Member {
    std::uint64_t number = 0;
    std::size_t position = 0;  // In `data`. Positions ascend.
  };

  std::vector<Member> members;
  StreamData data;

  // The text of the member at a valid index.
  ByteView member_text(std::size_t index) const;
};

bool is_object_stream(PdfDocument& document, const StreamLookup& object);

// Decodes the stream with that object number, which must stand directly in the file, and reads its index.
Result<ObjectStream> read_object_stream(PdfDocument& document, std::uint64_t number);

// The entry with that object number and the lowest generation, if it stands directly in the file.
std::optional<std::pair<ObjectId, AtOffset>> find_uncompressed(const XrefMap& xref, std::uint64_t number);

}  // namespace vexa::pdf
