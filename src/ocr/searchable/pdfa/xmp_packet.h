#pragma once

#include <string>

#include "ocr/searchable/pdfa/pdfa_part.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// The XMP packet that claims level B of the part and carries the texts of the document's information
// dictionary. Fails for a value that is no text, or that XML cannot hold.
Result<std::string> make_xmp_packet(const pdf::EditableDocument& document, PdfaPart part);

}  // namespace vexa::ocr
