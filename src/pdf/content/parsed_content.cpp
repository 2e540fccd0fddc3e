#include "pdf/content/parsed_content.h"

#include <span>

#include "pdf/reader/inline_image.h"
#include "pdf/reader/parser.h"

namespace vexa::pdf {
namespace {

constexpr std::size_t max_operands = 64;

struct Abbreviation {
  std::string_view brief;
  std::string_view full;
};

// ISO 32000-1, tables 93 and 94.
constexpr Abbreviation key_abbreviations[] = {
    {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"},
    {"DP", "DecodeParms"},       {"F", "Filter"},      {"H", "Height"},
    {"I", "Interpolate"},        {"IM", "ImageMask"},  {"W", "Width"}};
constexpr Abbreviation color_space_abbreviations[] = {
    {"G", "DeviceGray"}, {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"}};
constexpr Abbreviation filter_abbreviations[] = {
    {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
    {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"}};

std::string_view expand(std::string_view name, std::span<const Abbreviation> table) {
  for (const Abbreviation& entry : table) {
    if (entry.brief == name) return entry.full;
  }
  return name;
}

PdfObject expand_value(std::string_view key, const PdfObject& value) {
  const auto name = value.as_name();
  if (name && key == "ColorSpace") return PdfObject::name(expand(*name, color_space_abbreviations));
  if (name && key == "Filter") return PdfObject::name(expand(*name, filter_abbreviations));
  return value;
}

bool is_operator(const PdfObject& object) {
  return object.as_token() != nullptr && !object.as_name() && !object.as_f64();
}

Result<std::unique_ptr<ContentImage>> read_content_image(PdfLexer& lexer, PdfBudget& budget) {
  const InlineImage image = TRY(read_inline_image(lexer, budget));
  // Each key is looked for among those before it.
  TRY(budget.charge_working_memory(image.dictionary.size() * image.dictionary.size() / 1024));
  return std::make_unique<ContentImage>(ContentImage{expand_inline_image_dict(image.dictionary), image.data});
}

}  // namespace

Result<ParsedContent> parse_content(StreamData text, PdfBudget& budget) {
  ParsedContent content{.text = std::move(text)};
  PdfLexer lexer(content.text.view());
  Array operands;
  for (lexer.skip_whitespace_and_comments(); !lexer.at_end(); lexer.skip_whitespace_and_comments()) {
    PdfObject object = TRY(parse_object(lexer, budget));
    if (!is_operator(object)) {
      if (operands.size() == max_operands) return fail("too many operands");
      operands.push_back(std::move(object));
      continue;
    }
    ContentOperator op{.name = object.as_token()->text, .operands = std::exchange(operands, {})};
    if (op.name == "BI") op.image = TRY(read_content_image(lexer, budget));
    content.operators.push_back(std::move(op));
  }
  return content;
}

PdfObject expand_inline_image_dict(const Dictionary& entries) {
  Dictionary expanded{{"Type", PdfObject::name("XObject")}, {"Subtype", PdfObject::name("Image")}};
  for (const DictEntry& entry : entries) {
    const std::string_view key = expand(entry.key, key_abbreviations);
    dictionary_set(expanded, key, expand_value(key, entry.value));
  }
  return expanded;
}

}  // namespace vexa::pdf
