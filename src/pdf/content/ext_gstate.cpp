/*
 * Applies a named graphics state dictionary by turning its entries into paint calls.
 * apply_ext_gstate finds and resolves the dictionary, then hands it to one helper for each group
 * of entries; a missing entry leaves its setting alone. The graphics state itself is only read:
 * its matrix goes with the line style operators, and the whole state goes to the form that draws a
 * soft mask. A malformed entry fails the call, but what was painted before it has already gone
 * out.
 */
#include "pdf/content/ext_gstate.h"

#include "pdf/content/interpreter.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

// NaN fails both comparisons and so counts as outside the range.
bool is_unit(double value) { return value >= 0 && value <= 1; }

Status resolve_elements(PdfDocument& document, Array& array) {
  for (PdfObject& element : array) element = TRY(document.resolve_reference(element));
  return {};
}

Status paint_line_style(PaintContext& context, const PdfObject& parameters, const Matrix& ctm) {
  static constexpr std::pair<std::string_view, std::string_view> operators[] = {
      {"LW", "w"}, {"LC", "J"}, {"LJ", "j"}, {"ML", "M"}};
  PdfDocument& document = context.document();
  for (const auto& [key, name] : operators) {
    const PdfObject value = TRY(document.resolve_entry(parameters, key));
    // The operand is a view of the local `value`, which lasts just until the end of this
    // iteration. An /LW of 3 goes out as "3 w".
    if (!value.is_null()) TRY(context.paint(Operator{name, {&value, 1}, ctm}));
  }

  PdfObject dash = TRY(document.resolve_entry(parameters, "D"));
  if (dash.is_null()) return {};
  Array* const operands = dash.as_array();
  if (operands == nullptr || operands->size() != 2) return fail("invalid dash pattern");
  // The outer array comes first, because its first element may itself be a reference and shows as
  // an array only once resolved. For [[3 2] 0] the second pass then resolves the 3 and the 2.
  TRY(resolve_elements(document, *operands));
  if (Array* const lengths = operands->front().as_array()) TRY(resolve_elements(document, *lengths));
  return context.paint(Operator{"d", *operands, ctm});
}

Result<std::optional<double>> read_alpha_entry(PdfDocument& document, const PdfObject& parameters,
                                               std::string_view key) {
  const PdfObject value = TRY(document.resolve_entry(parameters, key));
  if (value.is_null()) return std::optional<double>();
  // A value that is not a number becomes -1, which is out of range and fails like any other bad
  // alpha.
  if (!is_unit(value.as_f64().value_or(-1))) return fail("invalid alpha");
  return value.as_f64();
}

// Of an array, the first mode that is known.
Result<std::optional<BlendMode>> read_blend_mode(PdfDocument& document, const PdfObject& parameters) {
  const PdfObject value = TRY(document.resolve_entry(parameters, "BM"));
  if (value.is_null()) return std::optional<BlendMode>();
  // A single name is treated as an array of one. Unknown names are passed over, but an element
  // that is no name ends the search: [/Foo /Multiply] gives Multiply, while [3 /Multiply] fails,
  // as does an empty array.
  for (const PdfObject& element : value.as_array() != nullptr ? *value.as_array() : Array{value}) {
    const PdfObject name = TRY(document.resolve_reference(element));
    if (name.as_name().value_or("").empty()) break;
    if (const auto mode = blend_mode_from_name(*name.as_name())) return mode;
  }
  return fail("invalid blend mode");
}

Result<SoftMaskParams> parse_soft_mask(PdfDocument& document, const PdfObject& mask) {
  const PdfObject subtype = TRY(document.resolve_entry(mask, "S"));
  if (!subtype.is_name("Alpha") && !subtype.is_name("Luminosity")) return fail("invalid soft mask");
  SoftMaskParams params{.kind = subtype.is_name("Alpha") ? SoftMaskKind::alpha : SoftMaskKind::luminosity};

  const PdfObject transfer = TRY(document.resolve_entry(mask, "TR"));
  if (!transfer.is_null() && !transfer.is_name("Identity"))
    return fail("unsupported soft-mask transfer function");

  const PdfObject backdrop = TRY(document.resolve_entry(mask, "BC"));
  if (backdrop.is_null()) return params;
  const std::vector<double> color = TRY(resolve_numbers(document, backdrop));
  // The sizes must agree before the copy below, which writes into the existing elements of
  // `params.backdrop`.
  if (color.size() != params.backdrop.size() || !std::ranges::all_of(color, is_unit)) {
    return fail("unsupported soft-mask backdrop");
  }
  std::ranges::copy(color, params.backdrop.begin());
  return params;
}

Status apply_soft_mask(PaintContext& context, const GraphicsState& state, const PdfObject& parameters) {
  const PdfObject mask = TRY(context.document().resolve_entry(parameters, "SMask"));
  // A missing entry keeps the current mask, whereas the name None removes it.
  if (mask.is_null()) return {};
  if (mask.is_name("None")) return context.paint(ClearSoftMask{});
  const SoftMaskParams params = TRY(parse_soft_mask(context.document(), mask));
  // The group is run by its object id, so /G has to be an indirect reference.
  const ObjectId group = *TRY(required(mask.get("G").as_reference(), "soft mask without a group"));
  return run_form_xobject(context, group, state, params);
}

}  // namespace

Status apply_ext_gstate(PaintContext& context, const GraphicsState& state, std::string_view name) {
  PdfDocument& document = context.document();
  const PdfObject& entry =
      *TRY(required(context.scopes().find(&PageResources::ext_gstates, name), "unknown graphics state"));
  TRY(document.budget().poll(object_byte_size(entry)));
  const PdfObject parameters = TRY(document.resolve_reference(entry));
  if (parameters.as_dictionary() == nullptr) return fail("invalid graphics state");

  TRY(paint_line_style(context, parameters, state.ctm));
  // The three values are read before the paint call is made, so an invalid blend mode also keeps
  // the alphas from being set.
  TRY(context.paint(SetGraphicsParams{.fill_alpha = TRY(read_alpha_entry(document, parameters, "ca")),
                                      .stroke_alpha = TRY(read_alpha_entry(document, parameters, "CA")),
                                      .blend = TRY(read_blend_mode(document, parameters))}));
  return apply_soft_mask(context, state, parameters);
}

}  // namespace vexa::pdf
