// What a form field's widget, or a free-text annotation, has to show (ISO 32000-1, 12.7).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pdf/content/appearance.h"

namespace vexa::pdf {

// Free text counts as a multiline text field.
enum class FieldKind { text, combo_box, list_box, push_button, check_box, radio_button };

struct FieldType {
  FieldKind kind = FieldKind::text;
  std::int32_t flags = 0;
  bool free_text = false;
};

struct ChoiceOption {
  std::string display;
  bool selected = false;
};

struct FormField {
  FieldType type;

  SharedFont font;
  double font_size = 0;  // When not positive, it is chosen to fit.
  AnnotationColor text_color;

  std::string text;  // UTF-8; lines end in a line feed.
  double quadding = 0;
  bool multiline = false;
  std::size_t comb_cells = 0;
  bool round = false;  // A radio button whose mark is a dot.

  std::vector<ChoiceOption> options;
  std::size_t top_index = 0;

  bool is_state_button() const {
    return type.kind == FieldKind::check_box || type.kind == FieldKind::radio_button;
  }
};

// Nothing for an annotation that we make no appearance for, such as a signature field.
Result<std::optional<FieldType>> classify_field(PdfDocument& document, const PdfObject& annotation);

// `characteristics` is the widget's resolved /MK.
Result<FormField> read_form_field(PaintContext& context, const PdfObject& annotation,
                                  const PdfObject& characteristics, const FieldType& type);

}  // namespace vexa::pdf
