/*
 * Lays out and paints the text of a widget: single and multiline text, comb fields, list boxes,
 * captions and the dot of a round button. Text is first encoded to one byte per character, which
 * lets the code measure, cut and place it byte by byte. Clip, colours and shapes collect in an
 * Appearance, while glyphs go straight to the context. The Appearance must therefore be flushed
 * before the glyphs that depend on it.
 */
#include "pdf/content/widget_text.h"

#include <cmath>

#include "base/arithmetic.h"
#include "base/text.h"
#include "base/utf8.h"
#include "pdf/content/text_operators.h"
#include "pdf/reader/code_pages.h"

namespace vexa::pdf {
namespace {

constexpr double centered_text_height = 0.6;  // In ems.
constexpr double centered = 1;
constexpr double right_aligned = 2;

// A character below the table's size serves as its own code, and others are searched for: the euro
// sign, U+20AC, becomes 0x80. A failed search yields the table's size and so a '?', as does the
// replacement character even when it is found.
std::string encode_winansi(std::string_view text) {
  std::string codes;
  for (const char32_t character : decode_utf8(text)) {
    std::size_t code = character;
    if (character >= windows_1252.size())
      code = std::ranges::find(windows_1252, character) - windows_1252.begin();
    codes.push_back(code < windows_1252.size() && character != replacement_character ? static_cast<char>(code)
                                                                                     : '?');
  }
  return codes;
}

// The result is in ems, so callers multiply it by the font size.
double codes_width(const PdfFont& font, std::string_view codes) {
  double width = 0;
  for (const std::uint8_t code : as_bytes(codes)) width += glyph_width(font, code);
  return width / 1000;
}

class TextPainter {
 public:
  TextPainter(PaintContext& context, const Widget& widget)
      : context_(context), field_(widget.field), box_(widget.box), size_(field_.font_size) {}

  Status paint_field() {
    TRY(begin(box_.inset(box_.pad())));
    // A round field shows a dot in place of its text, whatever that text is.
    if (field_.round && !field_.text.empty()) return paint_dot();
    if (field_.type.kind == FieldKind::list_box) return paint_list();

    // A single line is centred on a nominal text height: in a box 20 high at size 10 the baseline
    // is at (20 - 6) / 2 = 7.
    const double first = field_.multiline ? top_baseline() : (box_.height - centered_text_height * size_) / 2;
    const std::string codes = encode_winansi(field_.text);
    if (field_.comb_cells > 0) return paint_comb(codes, first);
    double row = 0;
    for (const std::string_view line : break_lines(codes)) {
      // Each further line is 1.2 ems lower, which is 12 at size 10.
      TRY(paint_line(line, {line_start(line), first - field_line_spacing * row++ * size_}));
    }
    return {};
  }

  Status paint_caption(const Rect& box) {
    TRY(begin(box));
    const std::string codes = encode_winansi(field_.text);
    // The lower limit of 0 makes a caption wider than its box start at the left edge, so its
    // beginning stays in view.
    return paint_line(codes, {box.x0 + std::max((box.width() - width_of(codes)) / 2, 0.0),
                              box.y0 + (box.height() - centered_text_height * size_) / 2});
  }

 private:
  double width_of(std::string_view codes) const { return codes_width(*field_.font, codes) * size_; }
  double top_baseline() const { return box_.height - box_.pad() - nominal_ascent * size_; }

  // The clip goes in first because use_color flushes it together with the colour.
  Status begin(const Rect& clip) {
    appearance_.clip_to(clip);
    return use_color(field_.text_color);
  }

  Status use_color(const AnnotationColor& color) {
    TRY(appearance_.set_color(color, PaintSide::fill));
    // Glyphs carry their own colour, so it is kept here for paint_line as well as set in the
    // appearance.
    fill_rgb_ = pack_fill_rgb(device_color_to_rgb(*device_space_with_components(color.size()), color));
    return appearance_.flush(context_, box_.placement);
  }

  Status paint_dot() {
    appearance_.add_circle(box_.center(), std::min(box_.inner_height(), box_.inner_width()) / 4);
    appearance_.add("f");
    return appearance_.flush(context_, box_.placement);
  }

  Status paint_list() {
    const double line_height = field_line_spacing * size_;
    // Rounding up includes a last row that fits in part, which the clip cuts off: a height of 50
    // with lines of 12 gives 5 rows. A top index beyond the options gives none.
    const std::size_t visible =
        std::min(saturating_cast<std::size_t>(std::ceil(box_.inner_height() / line_height)),
                 saturating_sub(field_.options.size(), field_.top_index));
    for (std::size_t row = 0; row < visible; ++row) {
      const ChoiceOption& option = field_.options[field_.top_index + row];
      const double drop = static_cast<double>(row) * line_height;
      if (option.selected) {
        appearance_.add("rg", {0, 51.0 / 255, 113.0 / 255});
        appearance_.add("re", {box_.pad(), box_.height - box_.pad() - drop - line_height, box_.inner_width(),
                               line_height});
        appearance_.add("f");
      }
      // Flushes the selection bar so that it lies under the text, and sets the colour again, since
      // a bar changes the fill colour.
      TRY(use_color(option.selected ? AnnotationColor{1} : field_.text_color));
      TRY(paint_line(encode_winansi(option.display), {box_.pad(), top_baseline() - drop}));
    }
    return {};
  }

  Status paint_comb(std::string_view codes, double baseline) {
    // Codes beyond the last cell are dropped, which also keeps the subtraction below from
    // wrapping.
    codes = codes.substr(0, field_.comb_cells);
    const std::size_t spare = field_.comb_cells - codes.size();
    // Three codes in 8 cells leave 5 spare: centred text skips 2 cells and right-aligned text 5.
    const std::size_t shift = field_.quadding == centered        ? spare / 2
                              : field_.quadding == right_aligned ? spare
                                                                 : 0;
    // Cells divide the full width, not the inner one, to match the dividers drawn by the frame.
    const double cell = box_.width / static_cast<double>(field_.comb_cells);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const std::string_view code = codes.substr(i, 1);
      TRY(paint_line(code, {(cell - width_of(code)) / 2 + static_cast<double>(shift + i) * cell, baseline}));
    }
    return {};
  }

  // How much of a paragraph goes on its first line: up to the last space that fits, and at least one code.
  std::size_t first_line_length(std::string_view paragraph) const {
    double width = 0;
    std::size_t last_space = 0;
    for (std::size_t i = 0; i < paragraph.size(); ++i) {
      if (paragraph[i] == ' ') last_space = i;
      width += width_of(paragraph.substr(i, 1));
      // The first code is accepted however wide it is, so break_lines always moves on. A space at
      // index 0 is no break point, as it would give an empty line.
      if (i > 0 && width > box_.inner_width()) return last_space > 0 ? last_space : i;
    }
    return paragraph.size();
  }

  std::vector<std::string_view> break_lines(std::string_view codes) const {
    if (!field_.multiline) return {codes};
    std::vector<std::string_view> lines;
    for (std::string_view paragraph : split(codes, '\n')) {
      // The body runs at least once, so an empty paragraph still yields a blank line.
      do {
        lines.push_back(paragraph.substr(0, first_line_length(paragraph)));
        paragraph.remove_prefix(lines.back().size());
        // Drops the space at which the line was broken, so that it does not indent the next one.
        if (paragraph.starts_with(' ')) paragraph.remove_prefix(1);
      } while (!paragraph.empty());
    }
    return lines;
  }

  double line_start(std::string_view line) const {
    // The padding is the lower limit, so a line that is too long runs out at the right and not at
    // the left.
    if (field_.quadding == centered) return std::max((box_.width - width_of(line)) / 2, box_.pad());
    if (field_.quadding == right_aligned)
      return std::max(box_.width - box_.pad() - width_of(line), box_.pad());
    return box_.pad();
  }

  Status paint_line(std::string_view codes, Point pen) {
    const PdfFont& font = *field_.font;
    for (const std::uint8_t code : as_bytes(codes)) {
      const double advance = glyph_width(font, code) / 1000;
      // The pen moves in the upright box, and the placement then carries the glyph, rotation
      // included, onto the page.
      const Matrix matrix = concat_matrix({size_, 0, 0, size_, pen.x, pen.y}, box_.placement);
      DrawGlyph op{.font = font,
                   .code = code,
                   .glyph_matrix = matrix,
                   .ctm = box_.placement,
                   .extent = Rect{0, -nominal_descent, advance, nominal_ascent}.transformed(matrix),
                   .device_font_size = size_,
                   .fill_rgb = fill_rgb_};
      if (font.has_unicode) op.text_box = Rect{0, font.descent, advance, font.ascent}.transformed(matrix);
      TRY(context_.paint(op));
      pen.x += advance * size_;
    }
    return {};
  }

  PaintContext& context_;
  const FormField& field_;
  const WidgetBox& box_;
  double size_;
  Rgb8 fill_rgb_{};
  Appearance appearance_;
};

}  // namespace

// Needs no font size, so the automatic size can be worked out from it. It uses the same encoding
// as painting, which keeps measured and painted widths in step.
double field_text_width(const PdfFont& font, std::string_view text) {
  return codes_width(font, encode_winansi(text));
}

Status paint_field_text(PaintContext& context, const Widget& widget) {
  return TextPainter(context, widget).paint_field();
}

Status paint_caption(PaintContext& context, const Widget& widget, const Rect& box) {
  return TextPainter(context, widget).paint_caption(box);
}

}  // namespace vexa::pdf
