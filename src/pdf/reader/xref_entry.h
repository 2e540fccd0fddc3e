// Where the objects of a file are (ISO 32000-1, 7.5.4 and 7.5.8).
#pragma once

#include <cstdint>
#include <map>
#include <variant>

#include "pdf/reader/object.h"

namespace vexa::pdf {

struct AtOffset {
  std::uint64_t position = 0;  // Of the object's header, from the first byte of the file.
};

struct InObjectStream {
  std::uint64_t stream_number = 0;
  std::uint64_t index = 0;
};

// The file should hold the object, but a scan did not find it whole.
struct MissingObject {};

using XrefEntry = std::variant<AtOffset, InObjectStream, MissingObject>;
using XrefMap = std::map<ObjectId, XrefEntry>;

}  // namespace vexa::pdf
