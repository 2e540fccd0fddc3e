/*
 * Lets tests check painting by comparing text. A paint device turns each operation into a line,
 * and record() opens a built PDF, paints its page into that device and returns the error, the
 * joined lines and the glyphs. A failure does not discard what was painted before it, so the trace
 * then holds the operations up to that point.
 */
#pragma once

#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/overloaded.h"
#include "pdf/content/page_painter.h"
#include "pdf/fonts/font.h"
#include "support/pdf_builder.h"
#include "support/results.h"

namespace vexa::test {

// Writes each paint operation down as a line of text.
class RecordingDevice : public pdf::PaintDevice {
 public:
  Status paint(const pdf::PaintOp& op, pdf::PdfDocument&) override {
    using namespace pdf;
    // Each kind of operation has its own lambda and there is no catch-all, so a kind added to
    // PaintOp fails to compile until it gets a line here.
    lines.push_back(std::visit(
        Overloaded{[](const Operator& o) { return describe(o.operands) + std::string(o.name); },
                   [](const BeginGroup& o) {
                     // A missing box is written as 0 0 0 0 and cannot be told from an empty one at
                     // the origin.
                     const Rect box = o.bbox.value_or(Rect{});
                     return (o.soft_mask.kind == SoftMaskKind::none ? "group " : "mask ") +
                            describe(std::array{box.x0, box.y0, box.x1, box.y1}) + " at " +
                            describe(o.matrix.to_array());
                   },
                   [](const EndGroup&) { return std::string("end"); },
                   [](const ClearSoftMask&) { return std::string("no mask"); },
                   [](const SetGraphicsParams& o) {
                     return fmt::format("alpha {} {} blend {}", o.fill_alpha.value_or(-1),
                                        o.stroke_alpha.value_or(-1),
                                        o.blend ? static_cast<int>(*o.blend) : -1);
                   },
                   [](const SetFillPattern& o) {
                     return fmt::format("pattern {}", o.pattern.value_or(ObjectId{}).number);
                   },
                   [](const PaintShading&) { return std::string("shading"); },
                   [](const DrawImage& o) {
                     const auto* image = std::get_if<InlineImageSource>(&o.source);
                     if (image == nullptr) return std::string("image");
                     return fmt::format("image {} {}", *image->dictionary->get("ColorSpace").as_name(),
                                        as_text(image->data));
                   },
                   [this](const DrawGlyph& o) {
                     // Code and matrix go to a list of their own, and the trace gets only the font
                     // name. Text positions can thus be compared without the operators around
                     // them. A code is cut to one byte.
                     glyphs.push_back(fmt::format("{:c} {}", static_cast<char>(o.code),
                                                  describe(o.glyph_matrix.to_array())));
                     return "glyph " + o.font.base_name;
                   }},
        op));
    return {};
  }

  std::vector<std::string> lines;
  std::vector<std::string> glyphs;  // The character, then its matrix.

 private:
  static std::string describe(std::span<const double> numbers) {
    std::string text;
    for (const double number : numbers) text += (text.empty() ? "" : " ") + format_real(number);
    return text;
  }

  // Each operand ends in a space, so that the operator's name can follow directly, as in "2 w".
  // Arrays recurse, names and other tokens keep their text, and the rest, such as strings, becomes
  // "_".
  static std::string describe(std::span<const pdf::PdfObject> operands) {
    std::string text;
    for (const pdf::PdfObject& operand : operands) {
      if (const auto number = operand.as_f64()) {
        text += format_real(*number) + " ";
      } else if (operand.as_array() != nullptr) {
        text += "[ " + describe(*operand.as_array()) + "] ";
      } else {
        text += (operand.as_token() != nullptr ? operand.as_token()->text : "_") + " ";
      }
    }
    return text;
  }
};

struct Recording {
  std::string error;
  std::string trace;  // Operations, separated by ", ".
  std::vector<std::string> glyphs;
};

// Paints the page of a PdfBuilder::one_page().
inline Recording record(const PdfBuilder& builder, const pdf::ReaderContext& context = {}) {
  TestDocument document = builder.open(context);
  // Relies on one_page() giving the page the number 3.
  const pdf::PdfObject page = must(document.fetch_object({3}));
  pdf::FontCache fonts;
  RecordingDevice device;
  // Painting happens within this initializer, so the lines and glyphs of the device can only be
  // read after it.
  Recording recording{error_of(paint_page(document, fonts, {page, page.find("Resources")}, device))};
  for (const std::string& line : device.lines)
    recording.trace += (recording.trace.empty() ? "" : ", ") + line;
  recording.glyphs = device.glyphs;
  return recording;
}

inline constexpr std::string_view no_error = "(no error)";

}  // namespace vexa::test
