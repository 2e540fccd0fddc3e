#pragma once

#include <map>
#include <memory>

#include "pdf/reader/object.h"

namespace vexa::pdf {

struct PdfFont;

// One for each document, so that a font object is loaded once however many pages and forms name it.
using FontCache = std::map<ObjectId, std::shared_ptr<const PdfFont>>;

}  // namespace vexa::pdf
