/*
 * Draws a push button whose icon and caption share one widget box. paint_push_button reads where
 * the caption goes and how the icon scales, lay_out splits the box into two rectangles, and
 * paint_icon fits the icon's form into its own before the caption is painted. A button that asks
 * for no icon leaves early and is painted as plain field text. A malformed entry that is read
 * fails the button, while a rectangle without area just drops its part.
 */
#include "pdf/content/button_icon.h"

#include <cmath>

#include "base/arithmetic.h"
#include "pdf/content/interpreter.h"
#include "pdf/content/widget_text.h"
#include "pdf/reader/numbers.h"

namespace vexa::pdf {
namespace {

constexpr double caption_margin = 2;

// The values of /TP.
enum class CaptionPosition { no_icon, no_caption, below, above, right, left, overlaid };

// The order must match the /SW tokens in read_icon_fit, whose index is cast straight to this type.
enum class ScaleWhen { always, bigger, smaller, never };

struct IconFit {
  ScaleWhen when = ScaleWhen::always;
  bool proportional = true;
  bool ignores_border = false;
  Point alignment{0.5, 0.5};  // The share of the leftover space that lies to the left and below.

  // A scale below 1 means that the icon is larger than its area, so `bigger` lets an icon shrink
  // but not grow, and `smaller` the reverse. A scale of 2 becomes 1 under `bigger` and stays 2
  // under `smaller`.
  double limit(double scale) const {
    if (when == ScaleWhen::bigger) return std::min(scale, 1.0);
    if (when == ScaleWhen::smaller) return std::max(scale, 1.0);
    return when == ScaleWhen::never ? 1 : scale;
  }
};

struct ButtonLayout {
  Rect icon;
  Rect caption;
};

Result<CaptionPosition> read_caption_position(PdfDocument& document, const PdfObject& characteristics) {
  const PdfObject* const entry = characteristics.find("TP");
  const double position = entry != nullptr ? TRY(resolve_number(document, *entry)) : 0;
  // The range is tested before the cast, so that just the whole numbers from 0 to 6 reach the
  // enum; 2.5 or 7 fails. A missing /TP counts as 0, no icon.
  if (position < 0 || position > static_cast<int>(CaptionPosition::overlaid) ||
      position != std::floor(position)) {
    return fail("invalid caption position");
  }
  return static_cast<CaptionPosition>(saturating_cast<int>(position));
}

// The index in `choices` of the token under a key. The first is the default.
Result<std::size_t> read_choice(PdfDocument& document, const PdfObject& dictionary, std::string_view key,
                                std::initializer_list<std::string_view> choices) {
  const PdfObject value = TRY(document.resolve_entry(dictionary, key));
  if (value.is_null()) return 0;
  const auto* const choice = std::ranges::find_if(choices, [&](auto text) { return value.is_token(text); });
  if (choice == choices.end()) return fail("invalid icon fit");
  return choice - choices.begin();
}

Result<IconFit> read_icon_fit(PdfDocument& document, const PdfObject& characteristics) {
  const PdfObject entries = TRY(document.resolve_entry(characteristics, "IF"));
  if (!entries.is_null() && entries.as_dictionary() == nullptr) return fail("invalid icon fit");
  IconFit fit;
  fit.when = static_cast<ScaleWhen>(TRY(read_choice(document, entries, "SW", {"/A", "/B", "/S", "/N"})));
  fit.proportional = TRY(read_choice(document, entries, "S", {"/P", "/A"})) == 0;
  fit.ignores_border = TRY(read_choice(document, entries, "FB", {"false", "true"})) == 1;
  if (const PdfObject* alignment = entries.find("A")) {
    const std::vector<double> shares = TRY(read_number_list(document, *alignment));
    if (shares.size() != 2 || std::ranges::min(shares) < 0 || std::ranges::max(shares) > 1) {
      return fail("invalid icon fit");
    }
    fit.alignment = {shares[0], shares[1]};
  }
  return fit;
}

// Cuts a strip for the caption off one side of the icon's area.
ButtonLayout lay_out(const Widget& widget, const IconFit& fit, CaptionPosition position) {
  const FormField& field = widget.field;
  Rect icon = widget.box.inset(fit.ignores_border ? 0 : widget.box.border_allowance);
  Rect caption = widget.box.inset(widget.box.pad());
  // The cap keeps the strip inside the icon's area. When the caption takes all of it, the icon is
  // left without area and is skipped.
  const double height = std::min(field.font_size + caption_margin, icon.height());
  const double width =
      std::min(field_text_width(*field.font, field.text) * field.font_size + caption_margin, icon.width());
  if (position == CaptionPosition::below) {
    caption.y0 = icon.y0;
    // The icon's bottom edge moves up and the caption ends there. An area from y 0 to 30 with a
    // 12-point font gives a caption from 0 to 14 and an icon from 14 to 30.
    caption.y1 = icon.y0 += height;
  } else if (position == CaptionPosition::above) {
    caption.y1 = icon.y1;
    caption.y0 = icon.y1 -= height;
  } else if (position == CaptionPosition::left) {
    caption.x0 = icon.x0;
    caption.x1 = icon.x0 += width;
  } else if (position == CaptionPosition::right) {
    caption.x1 = icon.x1;
    caption.x0 = icon.x1 -= width;
  }
  return {icon, caption};
}

bool has_area(const Rect& box) { return box.width() > 0 && box.height() > 0; }

// Both boxes must have area, because their sizes are divided. A 10 by 20 icon at the origin in a
// 40 by 40 area gives scales of 4 and 2; a proportional fit takes 2 for both, which leaves 20
// units of width, so centring puts x at 10 and y at 0.
Matrix fit_icon(const Rect& icon, const Rect& area, const IconFit& fit) {
  double sx = area.width() / icon.width();
  double sy = area.height() / icon.height();
  if (fit.proportional) sx = sy = std::min(sx, sy);
  sx = fit.limit(sx);
  sy = fit.limit(sy);
  const double x = area.x0 + fit.alignment.x * (area.width() - icon.width() * sx) - icon.x0 * sx;
  const double y = area.y0 + fit.alignment.y * (area.height() - icon.height() * sy) - icon.y0 * sy;
  return {sx, 0, 0, sy, x, y};
}

Status paint_icon(PaintContext& context, const PdfObject& icon, const Rect& area, const IconFit& fit,
                  const Matrix& placement) {
  const ObjectId id = *TRY(required(icon.as_reference(), "button icon is not a stream"));
  const FormXObject& form = *TRY(context.form(id));
  // Elsewhere, resources that are no dictionary count as none; an icon with them is refused.
  const PdfObject resources =
      TRY(context.document().resolve_entry(TRY(context.document().fetch_object(id)), "Resources"));
  if (!resources.is_null() && resources.as_dictionary() == nullptr)
    return fail("invalid resources of a button icon");
  // The fit is computed from the form's box after its own matrix, so it holds only for content to
  // which that matrix is applied first.
  const Rect bounds = form.bbox.transformed(form.matrix);
  if (!has_area(bounds) || !has_area(area)) return {};
  const Matrix fitted = fit_icon(bounds, area, fit);
  if (!fitted.is_finite()) return fail("button icon cannot be placed");

  const FormDefaults& defaults = *TRY(context.form_defaults());
  TRY(context.paint(BeginGroup{.bbox = area, .matrix = placement}));
  TRY(context.scopes().within({.resources = &defaults.resources}, [&] {
    return run_form_xobject(context, id, {.ctm = concat_matrix(fitted, placement)});
  }));
  return context.paint(EndGroup{});
}

}  // namespace

Status paint_push_button(PaintContext& context, const Widget& widget, const PdfObject& characteristics) {
  CaptionPosition position = TRY(read_caption_position(context.document(), characteristics));
  if (position == CaptionPosition::no_icon) return paint_field_text(context, widget);
  // Without text no strip is cut, and the icon gets the whole area.
  if (widget.field.text.empty()) position = CaptionPosition::no_caption;

  const IconFit fit = TRY(read_icon_fit(context.document(), characteristics));
  const PdfObject* const icon = characteristics.find("I");
  // Without an icon, `overlaid` keeps lay_out from cutting a strip, so the caption may use the
  // whole padded box.
  const ButtonLayout layout = lay_out(widget, fit, icon != nullptr ? position : CaptionPosition::overlaid);
  if (icon != nullptr) TRY(paint_icon(context, *icon, layout.icon, fit, widget.box.placement));
  if (position == CaptionPosition::no_caption || !has_area(layout.caption)) return {};
  return paint_caption(context, widget, layout.caption);
}

}  // namespace vexa::pdf
