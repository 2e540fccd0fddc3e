/*
 * Draws a form field or free-text annotation from its attributes. The annotation is classified
 * first, then placed in an upright box, read as a field and given a frame. The frame must be known
 * before the font size is chosen, because the border narrows the space left for text. Painting
 * happens inside one group, with the frame beneath the caption or text.
 */
#include "pdf/content/widget_appearance.h"

#include <cmath>

#include "pdf/content/button_icon.h"
#include "pdf/content/widget_frame.h"
#include "pdf/content/widget_text.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

constexpr double min_font_size = 0.1;
constexpr double max_automatic_font_size = 12;
constexpr double max_font_size = 1e6;
constexpr double mark_scale = 0.9;

Result<WidgetBox> place_widget(PdfDocument& document, const PdfObject& annotation,
                               const PdfObject& characteristics) {
  const Rect rect = TRY(resolve_rectangle(document, annotation.get("Rect"))).normalized();
  const double w = rect.width();
  const double h = rect.height();
  // An infinite or NaN term makes the whole sum non-finite, so one test covers them.
  if (!std::isfinite(w + h + rect.x0 + rect.y0)) return fail("invalid widget rectangle");

  const PdfObject* const entry = characteristics.find("R");
  double rotation = entry != nullptr ? std::fmod(TRY(resolve_number(document, *entry)), 360) : 0;
  // fmod keeps the sign, so -90 arrives here as -90 and becomes 270.
  if (rotation < 0) rotation += 360;
  if (rotation == 0) return WidgetBox{w, h, {1, 0, 0, 1, rect.x0, rect.y0}};
  // A quarter turn swaps the sides: a 100 by 20 rectangle gives a box 20 wide and 100 high, whose
  // point (x, y) lands at (x1 - y, y0 + x).
  if (rotation == 90) return WidgetBox{h, w, {0, 1, -1, 0, rect.x1, rect.y0}};
  if (rotation == 180) return WidgetBox{w, h, {-1, 0, 0, -1, rect.x1, rect.y1}};
  if (rotation == 270) return WidgetBox{h, w, {0, -1, 1, 0, rect.x0, rect.y1}};
  return fail("invalid widget rotation");
}

double fitting_font_size(const FormField& field, const WidgetBox& box) {
  if (field.is_state_button()) {
    return std::max(mark_scale * std::min(box.inner_width(), box.inner_height()), min_font_size);
  }
  if (field.font_size > 0) return field.font_size;
  double size = std::min(box.inner_height() / field_line_spacing, max_automatic_font_size);
  // The test for a positive width also prevents a division by zero for empty text.
  if (const double ems = field_text_width(*field.font, field.text); !field.multiline && ems > 0) {
    size = std::min(size, box.inner_width() / ems);
  }
  return std::max(size, min_font_size);
}

Status paint_widget(PaintContext& context, const PdfObject& annotation, const FieldType& type) {
  PdfDocument& document = context.document();
  const PdfObject characteristics = TRY(document.resolve_entry(annotation, "MK"));
  Widget widget;
  widget.box = TRY(place_widget(document, annotation, characteristics));
  // Nothing is painted, yet the caller still gets true, as the annotation is of a kind handled
  // here.
  if (widget.box.width == 0 || widget.box.height == 0) return {};

  widget.field = TRY(read_form_field(context, annotation, characteristics, type));
  const WidgetFrame frame = TRY(read_widget_frame(document, annotation, characteristics, widget));
  // Has to precede the next line, which measures the inner box through this allowance.
  widget.box.border_allowance = frame.allowance();
  widget.field.font_size = fitting_font_size(widget.field, widget.box);
  if (widget.field.font_size > max_font_size) return fail("font size of a form field too large");

  TRY(context.paint(BeginGroup{.bbox = widget.box.inset(0), .matrix = widget.box.placement}));
  if (type.free_text) {
    const double opacity = TRY(read_opacity(document, annotation));
    TRY(context.paint(SetGraphicsParams{opacity, opacity}));
  }
  TRY(paint_widget_frame(context, widget, frame));
  TRY(type.kind == FieldKind::push_button ? paint_push_button(context, widget, characteristics)
                                          : paint_field_text(context, widget));
  return context.paint(EndGroup{});
}

}  // namespace

Result<bool> synthesize_widget_appearance(PaintContext& context, const PdfObject& annotation) {
  const std::optional<FieldType> type = TRY(classify_field(context.document(), annotation));
  if (type) TRY(paint_widget(context, annotation, *type));
  return type.has_value();
}

}  // namespace vexa::pdf
