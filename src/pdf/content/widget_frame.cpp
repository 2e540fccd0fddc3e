/*
 * Reads the border and background attributes of a widget and paints them as vector paths.
 * read_widget_frame settles colours, style and width, and FramePainter turns them into path
 * operators in the widget's upright space. These are gathered in one Appearance, which is flushed
 * once with the box's placement. Later parts lie over earlier ones, and the comb dividers reuse
 * the stroke settings left by the border.
 */
#include "pdf/content/widget_frame.h"

#include <cmath>
#include <numbers>

namespace vexa::pdf {
namespace {

constexpr double max_border_width = 1e6;

Result<BorderStyle> read_border_style(PdfDocument& document, const BorderEntries& entries) {
  // A dash array in the older border entry implies a dashed style when there is no style
  // dictionary.
  if (entries.style.is_null() && entries.border_dash() != nullptr) return BorderStyle::dashed;
  const PdfObject style = TRY(document.resolve_entry(entries.style, "S"));
  // A missing style, or one that is not a name, counts as solid.
  const std::string_view name = style.as_name().value_or("S");
  if (name == "S") return BorderStyle::solid;
  if (name == "D") return BorderStyle::dashed;
  if (name == "B") return BorderStyle::beveled;
  if (name == "I") return BorderStyle::inset;
  return name == "U" ? BorderStyle::underline : BorderStyle::unknown;
}

enum class BevelSide { top_left, bottom_right };

class FramePainter {
 public:
  FramePainter(const Widget& widget, const WidgetFrame& frame)
      : field_(widget.field), box_(widget.box), frame_(frame), width_(frame.border_width) {}

  // The bevel does not need a border colour. The dividers do, but read_widget_frame leaves the
  // width at 0 for an unbevelled style without one, so add_border has run before them.
  Status paint(PaintContext& context) {
    if (!frame_.background.empty()) TRY(add_background());
    if (width_ > 0) {
      if (!frame_.border_color.empty()) TRY(add_border(context.document()));
      if (frame_.has_bevel()) {
        TRY(add_bevel(BevelSide::top_left));
        TRY(add_bevel(BevelSide::bottom_right));
      }
      if (frame_.style == BorderStyle::solid || frame_.style == BorderStyle::dashed) add_comb_dividers();
    }
    return appearance_.flush(context, box_.placement);
  }

 private:
  double outer_radius() const { return std::min(box_.width, box_.height) / 2; }

  Status add_background() {
    TRY(appearance_.set_color(frame_.background, PaintSide::fill));
    if (field_.round) {
      appearance_.add_circle(box_.center(), outer_radius());
    } else {
      appearance_.add_rectangle(box_.inset(0));
    }
    appearance_.add("f");
    return {};
  }

  Status add_border(PdfDocument& document) {
    TRY(appearance_.set_color(frame_.border_color, PaintSide::stroke));
    appearance_.add("w", {width_});
    if (frame_.style == BorderStyle::dashed) {
      const std::vector<double> dash = TRY(read_number_list(document, frame_.dash));
      // Without a usable list, dashes and gaps are 3 units long each.
      TRY(appearance_.set_dash(dash.empty() ? std::vector{3.0} : dash));
    }
    if (field_.round) {
      appearance_.add_circle(box_.center(), outer_radius() - width_ / 2);
    } else if (frame_.style == BorderStyle::underline) {
      appearance_.add_polyline({{0, width_ / 2}, {box_.width, width_ / 2}});
    } else {
      appearance_.add_rectangle(box_.inset(width_ / 2));
    }
    appearance_.add("S");
    return {};
  }

  // Inset borders use fixed greys. Raised ones are white at the top left and a darker background
  // at the bottom right: a component of 0.8 becomes 0.4, or 0.55 on a round field. A missing
  // background counts as white.
  AnnotationColor bevel_color(BevelSide side) const {
    if (frame_.style == BorderStyle::inset) return {side == BevelSide::top_left ? 0.5 : 0.75};
    if (side == BevelSide::top_left) return {1};
    AnnotationColor shade = frame_.background.empty() ? AnnotationColor{1} : frame_.background;
    for (double& component : shade)
      component = field_.round ? std::max(component - 0.25, 0.0) : component * 0.5;
    return shade;
  }

  Status add_bevel(BevelSide side) {
    TRY(appearance_.set_color(bevel_color(side), field_.round ? PaintSide::stroke : PaintSide::fill));
    if (field_.round) {
      add_half_circle(side);
      return {};
    }
    // The bevel is a band one border width thick, just inside the border: with width 2 it lies
    // between 2 and 4 from the edge.
    const auto outer = box_.inset(width_).corners();
    const auto inner = box_.inset(2 * width_).corners();
    // Both sides run between corners 0 and 2 and differ in the corner where they turn. The outline
    // goes out along the outer box and back along the inner one.
    const std::size_t bend = side == BevelSide::top_left ? 3 : 1;
    appearance_.add_polyline({outer[0], outer[bend], outer[2], inner[2], inner[bend], inner[0]});
    appearance_.add("f");
    return {};
  }

  // Anticlockwise, from one end of the rising diagonal to the other.
  void add_half_circle(BevelSide side) {
    // 1.5 widths reach the middle of the band inside the border. Dividing by the root of 2 gives
    // the coordinates of a point at 45 degrees: radius 10 and width 2 give 7, hence about (4.95,
    // 4.95).
    const double reach = std::max(outer_radius() - 1.5 * width_, 0.0) / std::numbers::sqrt2;
    Point from = Point{reach, reach} * (side == BevelSide::top_left ? 1 : -1);
    appearance_.add("w", {width_});
    appearance_.add_polyline({box_.center() + from});
    for (int quarter = 0; quarter < 2; ++quarter) {
      // Turns the point by 90 degrees anticlockwise, so two steps go from (r, r) through (-r, r)
      // to (-r, -r).
      const Point to{-from.y, from.x};
      appearance_.add_quarter_ellipse(box_.center(), from, to);
      from = to;
    }
    appearance_.add("S");
  }

  void add_comb_dividers() {
    // Starts at 1 because the border already marks the outer edges: 4 cells in a width of 100 give
    // lines at 25, 50 and 75. With 0 or 1 cells there are none.
    for (std::size_t i = 1; i < field_.comb_cells; ++i) {
      const double x = static_cast<double>(i) * box_.width / static_cast<double>(field_.comb_cells);
      appearance_.add_polyline({{x, 0}, {x, box_.height}});
      appearance_.add("S");
    }
  }

  // The painter borrows the widget and frame, so both must outlive it.
  const FormField& field_;
  const WidgetBox& box_;
  const WidgetFrame& frame_;
  double width_;
  Appearance appearance_;
};

}  // namespace

// The widget's box and field must already be filled in: the box limits a bevelled border, and a
// free-text annotation takes its border colour from the field's text.
Result<WidgetFrame> read_widget_frame(PdfDocument& document, const PdfObject& annotation,
                                      const PdfObject& characteristics, const Widget& widget) {
  WidgetFrame frame;
  if (widget.field.type.free_text) {
    frame.background = TRY(read_number_list(document, annotation.get("C")));
    frame.border_color = widget.field.text_color;
  } else {
    frame.background = TRY(read_number_list(document, characteristics.get("BG")));
    frame.border_color = TRY(read_number_list(document, characteristics.get("BC")));
  }

  const BorderEntries entries = TRY(BorderEntries::read(document, annotation));
  const double width = TRY(entries.width(document));
  if (std::abs(width) > max_border_width) return fail("invalid border width");
  frame.style = TRY(read_border_style(document, entries));
  if (frame.has_bevel()) {
    // Border and bevel together take two widths from each side, so a quarter of the shorter side
    // is the most that fits: in a box 20 high, a width of 8 becomes 5. Negative widths become 0.
    frame.border_width = std::min({std::max(width, 0.0), widget.box.width / 4, widget.box.height / 4});
  } else if (!frame.border_color.empty()) {
    // Without a colour the width stays 0, so an unseen border takes no room from the text.
    frame.border_width = std::max(width, 0.0);
  }

  // The style dictionary's dash wins over the one in the border entry. It is resolved later, in
  // add_border, and just for a dashed border.
  const PdfObject* const dash =
      entries.style.find("D") != nullptr ? entries.style.find("D") : entries.border_dash();
  if (dash != nullptr) frame.dash = *dash;
  return frame;
}

Status paint_widget_frame(PaintContext& context, const Widget& widget, const WidgetFrame& frame) {
  return FramePainter(widget, frame).paint(context);
}

}  // namespace vexa::pdf
