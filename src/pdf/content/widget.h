#pragma once

#include "pdf/content/form_field.h"

namespace vexa::pdf {

inline constexpr double field_line_spacing = 1.2;  // In ems.

// The space in which a widget is drawn: upright, with its origin at the lower left corner.
struct WidgetBox {
  double width = 0;
  double height = 0;
  Matrix placement;             // Onto the page.
  double border_allowance = 0;  // How far the border reaches in.

  double pad() const { return border_allowance + 1; }
  double inner_width() const { return std::max(width - 2 * pad(), 0.0); }
  double inner_height() const { return height - 2 * pad(); }
  Point center() const { return {width / 2, height / 2}; }

  // The box less a margin all round; never of negative size.
  Rect inset(double margin) const {
    return {margin, margin, std::max(width - margin, margin), std::max(height - margin, margin)};
  }
};

// A field in its box, with its font size settled.
struct Widget {
  FormField field;
  WidgetBox box;
};

}  // namespace vexa::pdf
