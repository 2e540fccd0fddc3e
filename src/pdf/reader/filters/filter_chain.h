// A stream's filters (ISO 32000-1, 7.4).
#pragma once

#include <functional>
#include <string_view>

#include "pdf/reader/document.h"

namespace vexa::pdf {

enum class Filter {
  ascii_hex,
  ascii85,
  run_length,
  flate,
  lzw,
  ccitt_fax,
  dct,
  jpx,
  jbig2,
  crypt,
  identity,
  unknown
};

// By its name, without the "/", or the abbreviation of inline images.
Filter filter_named(std::string_view name);

// The elements of /Filter, each resolved: none when it is absent, and one when it is no array.
Result<Array> resolve_filters(PdfDocument& document, const PdfObject& dictionary);

// The work of PdfDocument::decode_stream_filters.
Result<StreamData> apply_filter_chain(PdfDocument& document, const PdfObject& dictionary, StreamData data,
                                      const std::function<Status()>& accept_missing_checksum);

}  // namespace vexa::pdf
