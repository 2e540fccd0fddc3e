#pragma once

#include <variant>

#include "base/bytes.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

struct InlineImageSource {
  const PdfObject* dictionary = nullptr;  // With the keys of an image XObject.
  ByteView data;                          // As it stands between ID and EI.
};

// An image XObject, or an inline image that is borrowed from the content.
using ImageSource = std::variant<ObjectId, InlineImageSource>;

}  // namespace vexa::pdf
