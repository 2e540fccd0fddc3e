/*
 * Decodes a stream by running its data through the filters that its dictionary names, in the order
 * listed. The output of one filter becomes the input of the next, and each named filter is paired
 * with its entry of /DecodeParms. A filter that decodes here fills a DecodeBuffer, has its
 * predictor undone in that buffer, and then has its output charged to the document's budget. Image
 * formats, Crypt and Identity hand their input on unchanged, so a caller can receive data that is
 * still encoded.
 */
#include "pdf/reader/filters/filter_chain.h"

#include "base/text.h"
#include "pdf/reader/filters/byte_filters.h"
#include "pdf/reader/filters/compression_filters.h"
#include "pdf/reader/filters/predictor.h"

namespace vexa::pdf {
namespace {

// An array has parameters for each filter; any other value serves them all.
const PdfObject& parameters_at(const PdfObject& decode_parms, std::size_t index) {
  // An index past the end gives the null object, so filters beyond a short array run with default
  // parameters.
  const Array* array = decode_parms.as_array();
  if (array == nullptr) return decode_parms;
  return index < array->size() ? (*array)[index] : null_object();
}

Result<StreamData> apply_filter(PdfDocument& document, std::string_view name,
                                const PdfObject& given_parameters, StreamData input,
                                const std::function<Status()>& accept_missing_checksum) {
  PdfBudget& budget = document.budget();
  const Filter filter = filter_named(name);
  // The other filters get a null object, which names no predictor, so the shared call of
  // undo_predictor below leaves their output alone.
  const bool has_parameters = filter == Filter::flate || filter == Filter::lzw;
  const PdfObject parameters =
      has_parameters ? TRY(document.resolve_reference_chain(given_parameters)) : PdfObject();

  DecodeBuffer output(budget, budget.decoded_allowance());
  switch (filter) {
    case Filter::ascii_hex: TRY(decode_ascii_hex(input.view(), output, budget)); break;
    case Filter::ascii85: TRY(decode_ascii85(input.view(), output, budget)); break;
    case Filter::run_length: TRY(decode_run_length(input.view(), output)); break;
    case Filter::flate: TRY(decode_flate(input.view(), output, budget, accept_missing_checksum)); break;
    case Filter::lzw: {
      const double early_change = TRY(read_decode_param(document, parameters, "EarlyChange", 1));
      TRY(decode_lzw(input.view(), early_change, output, budget));
      break;
    }
    // Returning here bypasses the predictor and the charge. Borrowed input stays borrowed, which
    // is how apply_filter_chain recognises data that still has to be charged.
    case Filter::dct:
    case Filter::jpx:
    case Filter::jbig2:
    case Filter::crypt:
    case Filter::identity: return input;
    case Filter::ccitt_fax:
    case Filter::unknown: return fail("unsupported stream filter");
  }
  // Taken before the predictor shrinks the buffer: ten PNG rows of 1 + 4 bytes are charged as 50
  // bytes, though 40 remain.
  const std::size_t decoded_size = output.bytes().size();
  TRY(undo_predictor(document, parameters, output));
  TRY(budget.charge_decoded(decoded_size));
  return std::move(output).finish();
}

}  // namespace

Filter filter_named(std::string_view name) {
  if (is_one_of(name, {"FlateDecode", "Fl"})) return Filter::flate;
  if (is_one_of(name, {"LZWDecode", "LZW"})) return Filter::lzw;
  if (is_one_of(name, {"ASCIIHexDecode", "AHx"})) return Filter::ascii_hex;
  if (is_one_of(name, {"ASCII85Decode", "A85"})) return Filter::ascii85;
  if (is_one_of(name, {"RunLengthDecode", "RL"})) return Filter::run_length;
  if (is_one_of(name, {"CCITTFaxDecode", "CCF"})) return Filter::ccitt_fax;
  if (is_one_of(name, {"DCTDecode", "DCT"})) return Filter::dct;
  if (name == "JPXDecode") return Filter::jpx;
  if (name == "JBIG2Decode") return Filter::jbig2;
  if (name == "Crypt") return Filter::crypt;
  return name == "Identity" ? Filter::identity : Filter::unknown;
}

Result<Array> resolve_filters(PdfDocument& document, const PdfObject& dictionary) {
  PdfObject value = TRY(document.resolve_entry(dictionary, "Filter"));
  if (value.is_null()) return Array();
  Array* filters = value.as_array();
  if (filters == nullptr) return Array{std::move(value)};
  // The elements are replaced inside `value`, which owns the array that `filters` points to.
  for (PdfObject& filter : *filters) filter = TRY(document.resolve_reference_chain(filter));
  return std::move(*filters);
}

Result<StreamData> apply_filter_chain(PdfDocument& document, const PdfObject& dictionary, StreamData data,
                                      const std::function<Status()>& accept_missing_checksum) {
  const Array filters = TRY(resolve_filters(document, dictionary));
  // Without filters the parameters are not even resolved, so a broken /DecodeParms cannot fail an
  // unfiltered stream.
  const PdfObject decode_parms =
      filters.empty() ? PdfObject() : TRY(document.resolve_entry(dictionary, "DecodeParms"));
  std::size_t index = 0;
  for (const PdfObject& filter : filters) {
    const std::optional<std::string_view> name = filter.as_name();
    // An element that is no name does not advance `index`, so parameters are counted by names.
    if (!name) continue;
    const PdfObject& parameters = parameters_at(decode_parms, index++);
    data = TRY(apply_filter(document, *name, parameters, std::move(data), accept_missing_checksum));
  }
  // Data that nothing decoded or decrypted has not been charged yet.
  if (data.is_borrowed()) TRY(document.budget().charge_decoded(data.size()));
  return data;
}

}  // namespace vexa::pdf
