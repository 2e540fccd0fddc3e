// Which strings and streams of an encrypted document are decrypted, and how (ISO 32000-2, 7.6.2 and 7.4.10).
// Both functions need a handler that has accepted a password.
#pragma once

#include "pdf/reader/document.h"

namespace vexa::pdf {

// Decrypts the strings of an object that was just read from the body of the file, and marks them hexadecimal.
Status decrypt_fetched_strings(const SecurityHandler& handler, ObjectId id, PdfObject& object,
                               PdfBudget& budget);

// The work of PdfDocument::decrypt_stream.
Result<StreamData> decrypt_stream_data(PdfDocument& document, const SecurityHandler& handler, ObjectId id,
                                       PdfObject& dictionary, ByteView raw);

}  // namespace vexa::pdf
