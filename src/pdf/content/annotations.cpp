/*
 * Paints the annotations of a page one by one, in the order of their array, so later ones cover
 * earlier ones. A hidden annotation is dropped first; otherwise its normal appearance is run as a
 * form, directly or through the state it selects. Without a normal appearance, one is made up,
 * first as for a form field and then as for markup. The first error ends the painting of the whole
 * list.
 */
#include "pdf/content/annotations.h"

#include "base/arithmetic.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/markup_appearance.h"
#include "pdf/content/widget_appearance.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

constexpr std::uint32_t hidden_flag = 1 << 1;
constexpr std::uint32_t no_view_flag = 1 << 5;

Result<bool> is_hidden(PdfDocument& document, const PdfObject& annotation) {
  const PdfObject flags = TRY(document.resolve_entry(annotation, "F"));
  if (flags.is_null()) return false;
  const double bits = TRY(required(flags.as_f64(), "invalid annotation flags"));
  // Either flag is enough: 36 is 32 + 4 and contains no_view_flag, so it hides the annotation,
  // while 4 alone does not.
  return (saturating_cast<std::uint32_t>(bits) & (hidden_flag | no_view_flag)) != 0;
}

// Maps the stream's transformed bounding box onto the annotation's rectangle (ISO 32000-1, 12.5.5).
Status paint_appearance_stream(PaintContext& context, const PdfObject& annotation, const PdfObject& stream) {
  PdfDocument& document = context.document();
  // The form is run by its object id, so callers must pass the reference itself and not the object
  // it leads to.
  const ObjectId id = *TRY(required(stream.as_reference(), "appearance is not a stream"));
  const PdfObject dictionary = TRY(document.fetch_object(id));
  const Rect target = TRY(resolve_rectangle(document, annotation.get("Rect"))).normalized();
  const Rect bbox = TRY(resolve_rectangle(document, dictionary.get("BBox")));
  const PdfObject* const matrix = dictionary.find("Matrix");
  const Rect source = bbox.transformed(matrix != nullptr ? TRY(resolve_matrix(document, *matrix)) : Matrix{});
  // An empty box on either side has nothing to show, and an empty source would make the scales
  // below divide by zero.
  if (target.width() == 0 || target.height() == 0 || source.width() == 0 || source.height() == 0) return {};

  const double sx = target.width() / source.width();
  const double sy = target.height() / source.height();
  // Scales first, then moves the lower corner into place: a source from 5 to 15 and a target from
  // 100 to 120 give a scale of 2 and an offset of 100 - 5 * 2 = 90, so 5 lands on 100 and 15 on
  // 120.
  const Matrix placement{sx, 0, 0, sy, target.x0 - source.x0 * sx, target.y0 - source.y0 * sy};
  if (!placement.is_finite()) return fail("appearance cannot be placed");
  return run_form_xobject(context, id, {.ctm = placement});
}

// A state without an appearance, as /Off often is, shows nothing.
Status paint_appearance_state(PaintContext& context, const PdfObject& annotation, const PdfObject& states) {
  const PdfObject state = TRY(context.document().resolve_entry(annotation, "AS"));
  if (state.is_null()) return {};
  if (!state.as_name() || states.as_dictionary() == nullptr) return fail("invalid appearance state");
  const PdfObject& stream = states.get(*state.as_name());
  // Resolved just to see whether anything is there; `stream` itself is passed on because its
  // reference is needed.
  if (TRY(context.document().resolve_reference(stream)).is_null()) return {};
  return paint_appearance_stream(context, annotation, stream);
}

Status paint_annotation(PaintContext& context, const PdfObject& annotation) {
  PdfDocument& document = context.document();
  if (TRY(is_hidden(document, annotation))) return {};

  const PdfObject appearances = TRY(document.resolve_entry(annotation, "AP"));
  const PdfObject normal = TRY(document.resolve_entry(appearances, "N"));
  // A bounding box marks a single appearance stream; any other value that is not null is taken as
  // a dictionary of states.
  if (normal.find("BBox") != nullptr)
    return paint_appearance_stream(context, annotation, appearances.get("N"));
  if (!normal.is_null()) return paint_appearance_state(context, annotation, normal);

  // True means that the annotation has been dealt with, so markup is tried after false alone.
  if (TRY(synthesize_widget_appearance(context, annotation))) return {};
  return synthesize_markup_appearance(context, annotation);
}

}  // namespace

Status paint_annotations(PaintContext& context, const PdfObject& page) {
  const PdfObject annotations = TRY(context.document().resolve_entry(page, "Annots"));
  if (annotations.is_null()) return {};
  for (const PdfObject& element : *TRY(required(annotations.as_array(), "/Annots is not an array"))) {
    TRY(paint_annotation(context, TRY(context.document().resolve_reference(element))));
  }
  return {};
}

}  // namespace vexa::pdf
