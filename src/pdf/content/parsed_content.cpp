/*
 * Parses a content stream into a list of operators that own their operands, and rewrites the
 * dictionaries of inline images with full names. parse_content pulls one operation at a time from
 * the reader until none is left, and the first error ends the parse. An operation with an image
 * also goes through expand_image, which charges the budget before the dictionary is rebuilt.
 */
#include "pdf/content/parsed_content.h"

#include <span>

#include "pdf/reader/content_reader.h"

namespace vexa::pdf {
namespace {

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

// Compares the key in its full spelling, so the key has to be expanded first. An array passes
// through unchanged: [/AHx /Fl] keeps its short names.
PdfObject expand_value(std::string_view key, const PdfObject& value) {
  const auto name = value.as_name();
  if (name && key == "ColorSpace") return PdfObject::name(expand(*name, color_space_abbreviations));
  if (name && key == "Filter") return PdfObject::name(expand(*name, filter_abbreviations));
  return value;
}

// The quadratic search is charged up front. The division rounds down, so 31 entries cost 0 and 64
// cost 4.
Result<std::unique_ptr<ContentImage>> expand_image(const InlineImage& image, PdfBudget& budget) {
  // Each key is looked for among those before it.
  TRY(budget.charge_working_memory(image.dictionary.size() * image.dictionary.size() / 1024));
  return std::make_unique<ContentImage>(ContentImage{expand_inline_image_dict(image.dictionary), image.data});
}

}  // namespace

Result<ParsedContent> parse_content(StreamData text, PdfBudget& budget) {
  // The text moves into the result before the reader takes its view, because the image data points
  // into that text.
  ParsedContent content{.text = std::move(text)};
  ContentReader reader(content.text.view(), budget);
  while (std::optional<ContentOperation> operation = TRY(reader.next())) {
    content.operators.push_back({std::move(operation->name), std::move(operation->operands)});
    if (operation->image) content.operators.back().image = TRY(expand_image(*operation->image, budget));
  }
  return content;
}

PdfObject expand_inline_image_dict(const Dictionary& entries) {
  Dictionary expanded{{"Type", PdfObject::name("XObject")}, {"Subtype", PdfObject::name("Image")}};
  for (const DictEntry& entry : entries) {
    // Keys and values need separate tables: "I" is Interpolate as a key but Indexed as a colour
    // space.
    const std::string_view key = expand(entry.key, key_abbreviations);
    dictionary_set(expanded, key, expand_value(key, entry.value));
  }
  return expanded;
}

}  // namespace vexa::pdf
