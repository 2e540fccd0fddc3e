// A page-text document is a text file that begins like a PDF and describes its pages in lines. It has nothing
// to draw, so each of its pages comes out as a stub.
#pragma once

#include "base/bytes.h"
#include "pdf/reader/document_model.h"

namespace vexa::commands {

// Whether the second line is one of the two markers.
bool is_page_text_document(ByteView input);

// Ignores what it does not recognise, and takes defaults for malformed numbers. There is always a page.
pdf::DocumentModel parse_page_text_document(ByteView input);

}  // namespace vexa::commands
