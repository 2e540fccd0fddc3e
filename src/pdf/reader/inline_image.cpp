/*
 * Reads an image embedded in a content stream and works out where its data stops. The dictionary
 * is parsed up to "ID", one separator is skipped, and EndFinder then picks the end from the
 * remaining bytes. It derives a length from the image's dimensions or from the encoded data,
 * checks that "EI" follows, and otherwise searches for an "EI" that looks genuine. The lexer is
 * moved past the image only after the end is known, because the offsets found count from the start
 * of the data.
 */
#include "pdf/reader/inline_image.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/bit_reader.h"
#include "base/text.h"
#include "codecs/inflate.h"
#include "codecs/jpeg/extent.h"
#include "pdf/reader/filters/byte_filters.h"
#include "pdf/reader/filters/compression_filters.h"
#include "pdf/reader/filters/filter_chain.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

// The length that the dictionary or the data itself suggests, if any.
using ExpectedLength = std::optional<std::uint64_t>;

// Where the data ends, and where the content goes on.
struct DataEnd {
  std::size_t length = 0;
  std::size_t resume = 0;
};

Result<Dictionary> read_dictionary(PdfLexer& lexer, PdfBudget& budget) {
  Dictionary dictionary;
  // A dictionary cut off before "ID" ends in failure, not in an endless loop, because next_token
  // gives nothing at the end.
  while (!lexer.accept_keyword("ID")) {
    const std::optional<std::string_view> key = lexer.next_token();
    if (!key || !key->starts_with('/')) return fail(invalid_content_stream);
    TRY(budget.reserve(key->size()));
    // `key` is a view of the content, not of the lexer, so it stays valid while this moves on.
    PdfObject value = TRY(parse_object(lexer, budget, HexForm::keep));
    dictionary.push_back({std::string(key->substr(1)), std::move(value)});
  }
  return dictionary;
}

// Skips one white-space byte, or CR LF.
void skip_separator(PdfLexer& lexer) {
  // Tested before the single byte, since CR is white space itself and the LF would otherwise be
  // taken for the first sample. No more than one separator is skipped because samples can have
  // white-space values.
  if (lexer.starts_with("\r\n")) {
    lexer.advance(2);
  } else if (!lexer.at_end() && is_pdf_whitespace(lexer.rest()[0])) {
    lexer.advance(1);
  }
}

// An array stands for its first element.
const PdfObject& first_of(const PdfObject& value) {
  const Array* array = value.as_array();
  if (array == nullptr) return value;
  return array->empty() ? null_object() : array->front();
}

bool is_mask(const InlineImage& image) { return image.get("ImageMask", "IM").is_token("true"); }

// Nothing for a colour space that only the page's resources, or a profile, could explain.
std::optional<int> component_count(const InlineImage& image) {
  // Comes first because a mask has one component whatever colour space is given.
  if (is_mask(image)) return 1;
  const PdfObject& space = image.get("ColorSpace", "CS");
  // Looking at the first element recognises array forms such as [/Indexed /RGB 255 ...] by their
  // family. Indexed samples are single indices, hence one component.
  const std::string_view family = first_of(space).as_name().value_or("");
  if (is_one_of(family, {"G", "DeviceGray", "I", "Indexed"})) return 1;
  if (is_one_of(family, {"RGB", "DeviceRGB"}) || space.is_null()) return 3;
  if (is_one_of(family, {"CMYK", "DeviceCMYK"})) return 4;
  return std::nullopt;
}

std::uint64_t raw_length(const InlineImage& image, int components) {
  const double bits = is_mask(image) ? 1 : image.get("BitsPerComponent", "BPC").as_f64().value_or(8);
  const double width = image.get("Width", "W").as_f64().value_or(0);
  const double height = image.get("Height", "H").as_f64().value_or(0);
  // Each row is padded to whole bytes before the height multiplies it: 10 pixels of 3 components
  // at 1 bit are 30 bits, so 4 bytes, and 5 rows take 20. A missing width or height gives 0, which
  // makes find() search instead.
  return saturating_cast<std::uint64_t>(std::ceil(width * bits * components / 8) * height);
}

// Follows the width of the codes, without decoding them, to the end code.
ExpectedLength lzw_data_extent(ByteView data, double early_change) {
  constexpr unsigned clear_code = 256;
  constexpr unsigned end_code = 257;
  constexpr unsigned min_width = 9;
  constexpr unsigned max_width = 12;
  BitReader reader(data);
  unsigned width = min_width;
  unsigned highest_code = end_code;
  while (const std::optional<std::uint32_t> code = reader.read(width)) {
    // The reader counts bits, and the last byte may be partly used: three codes of 9 bits are 27
    // bits, so 4 bytes.
    if (*code == end_code) return ceil_div(reader.position(), 8);
    // A code that no decoder could know yet means that this is not valid LZW data, and the length
    // is given up.
    if (*code > highest_code) break;
    if (*code == clear_code) {
      width = min_width;
      highest_code = end_code;
    } else if (highest_code < 1U << max_width) {
      ++highest_code;
      // `highest_code` is the highest code that may come next. With an early change of 1 the width
      // grows from 9 to 10 once it reaches 511, and with 0 one code later, at 512.
      if (width < max_width && highest_code + early_change == 1U << width) ++width;
    }
  }
  return std::nullopt;
}

ExpectedLength length_through(ByteView data, std::string_view marker) {
  const std::size_t found = as_text(data).find(marker);
  // The marker belongs to the data: for "4865>" it is found at 4 and the length is 5.
  return found != std::string_view::npos ? ExpectedLength(found + marker.size()) : std::nullopt;
}

Result<ExpectedLength> run_length_extent(ByteView data) {
  // A length byte n below the end marker is followed by n + 1 literal bytes, so 4 leads to a step
  // of 6. Above the marker a single repeated byte follows, so the step is 2.
  for (std::size_t at = 0; at < data.size(); at += data[at] < run_length_end ? data[at] + 2 : 2) {
    if (data[at] == run_length_end) return ExpectedLength(at + 1);
  }
  return fail(invalid_content_stream);
}

// Whether what follows an "EI" looks like content, and not like more image data.
bool is_plausible_content(ByteView text) {
  constexpr std::size_t bytes_examined = 16;
  // "EI" must be a whole token, so "EIx" is rejected, while "EI" at the very end is accepted.
  if (!text.empty() && !ends_pdf_token(text[0])) return false;
  // Zeros are common in image data, so they are not skipped here.
  const auto start =
      std::ranges::find_if(text, [](std::uint8_t c) { return c == 0 || !is_pdf_whitespace(c); });
  for (const char c : as_text(ByteView(start, text.end())).substr(0, bytes_examined)) {
    // A comment, a string or a hexadecimal string may hold arbitrary bytes, so judging stops here
    // in favour of content.
    if (c == '%' || c == '(' || c == '<') return true;
    // Bytes from 128 up fail whether char is signed or not: they compare either below the space or
    // above '~'.
    if (!is_pdf_whitespace(c) && (c < ' ' || c > '~')) return false;
  }
  return true;
}

// Scans that come to nothing are charged to the decoded-byte allowance, because every further image of the
// content could have the same bytes scanned again.
class EndFinder {
 public:
  EndFinder(const InlineImage& image, ByteView data, PdfBudget& budget)
      : image_(image), data_(data), budget_(budget) {}

  Result<DataEnd> find() {
    // In a chain, the first filter's encoding is the one that lies in the content, so it alone
    // decides the length.
    const PdfObject& filter = first_of(image_.get("Filter", "F"));
    const ExpectedLength length =
        TRY(filter.is_null() ? unfiltered_length()
                             : filtered_length(filter_named(filter.as_name().value_or(""))));
    if (!length || *length == 0) return search(0);
    if (*length > data_.size()) return fail(invalid_content_stream);
    const std::optional<std::size_t> resume = TRY(end_of_ei_after(*length));
    // When "EI" does not follow, the length still serves as a minimum, and the search begins
    // there.
    return resume ? DataEnd{*length, *resume} : search(*length);
  }

 private:
  Result<ExpectedLength> unfiltered_length() {
    if (const std::optional<int> components = component_count(image_)) {
      return ExpectedLength(raw_length(image_, *components));
    }
    // Samples can look like white space, so a length that "EI" follows closely beats one that it follows
    // loosely.
    ExpectedLength loose;
    // The number of components is unknown, so each likely count is tried. Exactly one separator or
    // none before "EI" settles it at once, and the first looser match is kept in case no count
    // fits closely.
    for (const int components : {1, 3, 4}) {
      const std::uint64_t length = raw_length(image_, components);
      if (!TRY(end_of_ei_after(length))) continue;
      PdfLexer lexer(data_, length);
      skip_separator(lexer);
      if (lexer.starts_with("EI")) return ExpectedLength(length);
      if (!loose) loose = length;
    }
    return loose;
  }

  Result<ExpectedLength> filtered_length(Filter filter) {
    switch (filter) {
      case Filter::flate: return flate_length();
      case Filter::dct: return jpeg_length();
      case Filter::run_length: return run_length_extent(data_);
      case Filter::ascii_hex: return charge_if_fruitless(length_through(data_, ">"));
      case Filter::ascii85: return charge_if_fruitless(length_through(data_, "~>"));
      case Filter::lzw: {
        const PdfObject& early_change = first_of(image_.get("DecodeParms", "DP")).get("EarlyChange");
        return charge_if_fruitless(lzw_data_extent(data_, early_change.as_f64().value_or(1)));
      }
      default: return ExpectedLength();
    }
  }

  Result<ExpectedLength> flate_length() {
    // Without these conditions the deflate data cannot be measured, and find() falls back on
    // searching.
    if (!has_zlib_header(data_) || needs_preset_dictionary(data_)) return ExpectedLength();
    const StopTest stop([this] { return budget_.check_stop(); });
    const std::size_t deflated = TRY(codecs::raw_deflate_length(data_.subspan(zlib_header_size), stop));
    // The measured part lies between the zlib header and the checksum, so both are added: 100
    // bytes of deflate data make 2 + 100 + 4 = 106.
    return ExpectedLength(zlib_header_size + deflated + zlib_checksum_size);
  }

  Result<ExpectedLength> jpeg_length() const {
    if (!as_text(data_).starts_with("\xFF\xD8")) return ExpectedLength();
    return ExpectedLength(TRY(required(codecs::jpeg_stream_length(data_), invalid_content_stream)));
  }

  Result<ExpectedLength> charge_if_fruitless(ExpectedLength length) {
    if (!length) TRY(budget_.charge_decoded(data_.size()));
    return length;
  }

  // Nothing unless "EI" is the next token after `length` bytes.
  Result<std::optional<std::size_t>> end_of_ei_after(std::uint64_t length) {
    PdfLexer lexer(data_, length);
    if (lexer.accept_keyword("EI")) return std::optional(lexer.position());
    // Only the white space and comments skipped in vain are charged. The subtraction saturates
    // because a length past the end leaves the lexer at the end, below `length`.
    TRY(budget_.charge_decoded(saturating_sub(lexer.position(), length)));
    return std::optional<std::size_t>();
  }

  DataEnd search(std::size_t start) const {
    const std::string_view text = as_text(data_);
    // Starting one byte further on guarantees that data_[at - 1] exists and is not before `start`.
    for (std::size_t at = text.find("EI", start + 1); at != std::string_view::npos;
         at = text.find("EI", at + 1)) {
      // The white space before "EI" is not data: in "ab EI Q", "EI" is at 3, so the length is 2
      // and reading resumes at 5.
      if (is_pdf_whitespace(data_[at - 1]) && is_plausible_content(data_.subspan(at + 2)))
        return {at - 1, at + 2};
    }
    // Everything left becomes data, so the lexer ends up at the end and these bytes are not
    // searched again.
    return {data_.size(), data_.size()};
  }

  const InlineImage& image_;
  ByteView data_;
  PdfBudget& budget_;
};

Result<InlineImage> read_image(PdfLexer& lexer, PdfBudget& budget) {
  const std::size_t start = lexer.position();
  InlineImage image{.dictionary = TRY(read_dictionary(lexer, budget))};
  skip_separator(lexer);
  const DataEnd end = TRY(EndFinder(image, lexer.rest(), budget).find());
  image.data = lexer.rest().first(end.length);
  lexer.advance(end.resume);
  TRY(budget.poll(lexer.position() - start));
  return image;
}

}  // namespace

const PdfObject& InlineImage::get(std::string_view key, std::string_view abbreviation) const {
  for (const DictEntry& entry : dictionary) {
    // The earliest entry wins, whereas dictionary_get takes the last one.
    if (entry.key == key || entry.key == abbreviation) return entry.value;
  }
  return null_object();
}

Result<InlineImage> read_inline_image(PdfLexer& lexer, PdfBudget& budget) {
  return with_message(read_image(lexer, budget), invalid_content_stream);
}

}  // namespace vexa::pdf
