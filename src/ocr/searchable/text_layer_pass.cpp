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

// Follows the saving and restoring of the graphics state.
struct StateNesting {
  std::uint64_t depth = 0;

  // False for a Q that has nothing to restore.
  bool follow(const pdf::ContentOperation& operation) {
    if (operation.name == "q") ++depth;
    if (operation.name != "Q") return true;
    if (depth == 0) return false;
    --depth;
    return true;
  }
};

Result<Bytes> without_stray_restores(pdf::ContentAccess& access, ByteView content) {
  Bytes kept;
  StateNesting nesting;
  TRY(access.for_each_operation(content, [&](const pdf::ContentOperation& operation) {
    return nesting.follow(operation) ? pdf::write_operation(operation, kept) : Status();
  }));
  return kept;
}

// A page's content, fit to stand between a q and as many Q as undo all that it does to the graphics state.
struct EnclosableContent {
  std::vector<ObjectId> streams;
  std::uint64_t unrestored_saves = 0;
  std::uint64_t copied_bytes = 0;
};

// Readers ignore a Q that has nothing to restore. After our q it would take effect, so it has to go.
Result<EnclosableContent> make_enclosable(EditableDocument& document, ObjectId page,
                                          const pdf::EditLimits& limits) {
  pdf::ContentAccess access = TRY(pdf::ContentAccess::open(document, limits));
  const pdf::StreamData content = TRY(access.page_content(page));
  StateNesting nesting;
  bool has_strays = false;
  TRY(access.for_each_operation(content.view(), [&](const pdf::ContentOperation& operation) {
    has_strays |= !nesting.follow(operation);
    return Status();
  }));
  if (!has_strays) return EnclosableContent{TRY(document.page_content_ids(page)), nesting.depth};

  pdf::ContentAccess second_pass = TRY(pdf::ContentAccess::open(document, limits));
  Bytes copy = TRY(without_stray_restores(second_pass, content.view()));
  const std::uint64_t size = copy.size();
  return EnclosableContent{{document.add_stream({}, std::move(copy))}, nesting.depth, size};
}

// Returns how much memory went into copies of what the page may have shared with others.
Result<std::uint64_t> add_text_layer(EditableDocument& document, const OcrPageRecord& record,
                                     const TextLayerFont& font, const pdf::EditLimits& limits) {
  const PagePlacement placement{record.media_box, TRY(right_angle_rotation(document, record.page))};
  const std::string font_name = TRY(add_font_resource(document, record.page, font.font_id));
  const EnclosableContent old = TRY(make_enclosable(document, record.page, limits));
  Bytes layer = to_bytes("\nQ\n");
  for (std::uint64_t i = 0; i < old.unrestored_saves; ++i) append(layer, "Q\n");
  append(layer, TRY(write_page_text_layer(font.characters, font_name, record.layout, placement)));

  pdf::Array contents = {document.add_stream({}, to_bytes("q\n"))};
  contents.insert(contents.end(), old.streams.begin(), old.streams.end());
  contents.emplace_back(document.add_stream({}, std::move(layer)));
  dictionary_set(*TRY(document.edit_dictionary(record.page)), "Contents", std::move(contents));
  return old.copied_bytes +
         object_memory_cost(*TRY(document.inherited_page_attribute(record.page, "Resources")));
}

}  // namespace

Status add_text_layers(EditableDocument& document, std::span<const OcrPageRecord> records,
                       std::string_view text, const pdf::EditLimits& limits) {
  if (records.empty()) return {};
  const TextLayerFont font = TRY(build_text_layer_font(document, text));
  std::uint64_t copied_bytes = 0;
  for (const OcrPageRecord& record : records) {
    TRY(limits.stop());
    copied_bytes += TRY(add_text_layer(document, record, font, limits));
    if (copied_bytes > saturating_mul(limits.working_bytes, 4)) return fail(pdf::pdf_output_exceeded);
  }
  return {};
}

}  // namespace vexa::ocr
