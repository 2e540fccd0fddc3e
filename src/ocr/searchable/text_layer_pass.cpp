#include "ocr/searchable/text_layer_pass.h"

#include <set>

#include "pdf/edit/classic_file.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/object_type.h"

namespace vexa::ocr {
namespace {

using pdf::Dictionary;
using pdf::EditableDocument;
using pdf::ObjectId;

Result<int> right_angle_rotation(const EditableDocument& document, ObjectId page) {
  const pdf::PdfObject& entry = *TRY(document.inherited_page_attribute(page, "Rotate"));
  const int rotation = entry.is_null() ? 0 : reduce_degrees(TRY(pdf::require_integer(entry)));
  if (rotation % 90 != 0) return fail("Unsupported PDF page rotation");
  return rotation;
}

std::string unused_font_name(const Dictionary& fonts) {
  std::set<std::string_view> taken;
  for (const pdf::DictEntry& entry : fonts) taken.insert(entry.key);
  for (std::size_t number = 0;; ++number) {
    std::string name = fmt::format("VexaOCR{}", number);
    if (!taken.contains(name)) return name;
  }
}

// Gives the page resources of its own that hold the font, and returns the font's name there.
Result<std::string> add_font_resource(EditableDocument& document, ObjectId page, ObjectId font) {
  const pdf::PdfObject& inherited = *TRY(document.inherited_page_attribute(page, "Resources"));
  Dictionary resources = TRY(document.resolve_dictionary(inherited));
  Dictionary fonts = TRY(document.resolve_dictionary(inherited.get("Font")));
  std::string name = unused_font_name(fonts);
  dictionary_set(fonts, name, font);
  dictionary_set(resources, "Font", std::move(fonts));
  dictionary_set(*TRY(document.edit_dictionary(page)), "Resources", std::move(resources));
  return name;
}

// The operators around a page's content after which the default graphics state is in force again.
struct Enclosure {
  std::string before = "q\n";
  std::string after = "\nQ\n";
};

// Content may restore more states than it saved, and may leave some saved.
Result<Enclosure> enclose_content(const EditableDocument& document, ObjectId page,
                                  const pdf::EditLimits& limits) {
  pdf::ContentAccess access = TRY(pdf::ContentAccess::open(document, limits));
  const pdf::StreamData content = TRY(access.page_content(page));
  Enclosure enclosure;
  std::uint64_t depth = 0;
  TRY(access.for_each_operation(content.view(), [&](const pdf::ContentOperation& operation) -> Status {
    if (operation.name == "q") {
      ++depth;
    } else if (operation.name == "Q" && depth > 0) {
      --depth;
    } else if (operation.name == "Q") {
      enclosure.before += "q\n";
    }
    return {};
  }));
  for (; depth > 0; --depth) enclosure.after += "Q\n";
  return enclosure;
}

Status add_text_layer(EditableDocument& document, const OcrPageRecord& record, const TextLayerFont& font,
                      const pdf::EditLimits& limits) {
  const PagePlacement placement{record.media_box, TRY(right_angle_rotation(document, record.page))};
  const std::string font_name = TRY(add_font_resource(document, record.page, font.font_id));
  const Enclosure enclosure = TRY(enclose_content(document, record.page, limits));
  Bytes layer = to_bytes(enclosure.after);
  append(layer, TRY(write_page_text_layer(font.characters, font_name, record.layout, placement)));

  pdf::Array contents = {document.add_stream({}, to_bytes(enclosure.before))};
  for (const ObjectId stream : TRY(document.page_content_ids(record.page))) contents.emplace_back(stream);
  contents.emplace_back(document.add_stream({}, std::move(layer)));
  dictionary_set(*TRY(document.edit_dictionary(record.page)), "Contents", std::move(contents));
  return {};
}

}  // namespace

Status add_text_layers(EditableDocument& document, std::span<const OcrPageRecord> records,
                       std::string_view text, const pdf::EditLimits& limits) {
  if (records.empty()) return {};
  const TextLayerFont font = TRY(build_text_layer_font(document, text));
  std::uint64_t copied_bytes = 0;
  for (const OcrPageRecord& record : records) {
    TRY(limits.stop());
    TRY(add_text_layer(document, record, font, limits));
    // Resources that all pages shared are now there once for each of them.
    copied_bytes += object_memory_cost(*TRY(document.inherited_page_attribute(record.page, "Resources")));
    if (copied_bytes > saturating_mul(limits.working_bytes, 4)) return fail(pdf::pdf_output_exceeded);
  }
  return {};
}

}  // namespace vexa::ocr
