#pragma once

#include <map>
#include <optional>
#include <string>

#include "pdf/content/graphics_state.h"
#include "pdf/content/paint_op.h"
#include "pdf/content/parsed_content.h"
#include "pdf/content/resource_scopes.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {

// ISO 32000-1, 8.10.
struct FormXObject {
  Rect bbox;
  Matrix matrix;
  std::optional<PdfObject> group;
  PageResources resources;
  ParsedContent content;
};

// The catalog's /AcroForm (ISO 32000-1, 12.7.2).
struct FormDefaults {
  PdfObject dictionary;
  PageResources resources;
};

// What the content and the annotations of one page are painted with. Whatever they may use many times is
// loaded once, and stays where it is for as long as the context lives.
class PaintContext {
 public:
  PaintContext(PdfDocument& document, FontCache& fonts, PaintDevice& device)
      : document_(document), fonts_(fonts), device_(device) {}

  PdfDocument& document() { return document_; }
  ResourceScopes& scopes() { return scopes_; }

  // Polls the stop test, and hands the operation to the device.
  Status paint(const PaintOp& op);

  Result<PageResources> load_resources(const PdfObject& value);

  Result<bool> is_form(ObjectId id);
  Result<const FormXObject*> form(ObjectId id);
  Result<const ParsedContent*> glyph_procedure(ObjectId id);
  Result<const PageResources*> glyph_resources(const SharedFont& type3_font);
  Result<const FormDefaults*> form_defaults();

  // What the operand of cs or CS selects in the current scope. Fails only at a limit of the document.
  Result<const SelectedSpace*> color_space(std::string_view name);

  const SharedFont& standard_font(std::string_view name);

  // See with_standard_codes.
  const SharedFont& recoded_font(const SharedFont& font);

 private:
  Result<FormXObject> load_form(ObjectId id);
  Result<SelectedSpace> load_color_space(std::string_view name);

  PdfDocument& document_;
  FontCache& fonts_;
  PaintDevice& device_;
  ResourceScopes scopes_;

  std::map<ObjectId, bool> is_form_;
  std::map<ObjectId, FormXObject> forms_;
  std::map<ObjectId, ParsedContent> glyph_procedures_;
  std::map<SharedFont, PageResources> glyph_resources_;
  std::map<std::pair<const PdfObject*, std::string>, SelectedSpace> color_spaces_;
  std::map<std::string, SharedFont, std::less<>> standard_fonts_;
  std::map<SharedFont, SharedFont> recoded_fonts_;
  std::optional<FormDefaults> form_defaults_;
};

}  // namespace vexa::pdf
