/*
 * Copies a content stream operation by operation, leaving out the strings to be stripped. add
 * sends the operators that show text to show_text and copies the rest, after follow_state has
 * noted their effect on the rendering mode and the text position. Operations must arrive in stream
 * order, since that state decides what happens to later text.
 */
#include "ocr/searchable/redo/text_filter.h"

#include "base/text.h"
#include "pdf/edit/content_access.h"
#include "pdf/edit/object_type.h"

namespace vexa::ocr {
namespace {

// The modes above it add the glyphs to the clipping path.
constexpr std::int64_t invisible_mode = 3;

bool shows_on_next_line(std::string_view name) { return is_one_of(name, {"'", "\""}); }

}  // namespace

Status TextFilter::add(const pdf::ContentOperation& operation) {
  if (is_one_of(operation.name, {"Tj", "TJ"}) || shows_on_next_line(operation.name))
    return show_text(operation);
  TRY(follow_state(operation));
  return pdf::write_operation(operation, content_);
}

Status TextFilter::follow_state(const pdf::ContentOperation& operation) {
  if (operation.name == "Tr") {
    if (operation.operands.empty()) return fail("Missing text rendering mode");
    rendering_mode_ = TRY(pdf::require_integer(operation.operands.front()));
  } else if (is_one_of(operation.name, {"BT", "Tm", "Td", "TD", "T*"})) {
    // These set the position without regard to the width of earlier strings, so removed text no
    // longer matters.
    position_unknown_ = false;
  } else if (operation.name == "q") {
    saved_modes_.push_back(rendering_mode_);
  } else if (operation.name == "Q" && !saved_modes_.empty()) {
    rendering_mode_ = saved_modes_.back();
    saved_modes_.pop_back();
  }
  return {};
}

Status TextFilter::show_text(const pdf::ContentOperation& operation) {
  // This comes before the choice of what to strip, as the clipping path would be lost even when
  // all text goes.
  if (rendering_mode_ > invisible_mode) return fail("Redo OCR cannot remove text used as a clipping path");
  if (which_ == StrippedText::all || rendering_mode_ == invisible_mode) {
    position_unknown_ = true;
    return write_side_effects(operation);
  }
  // Tj and TJ start where the last string ended, which is lost once that string is gone. The other
  // two begin a new line first.
  if (position_unknown_ && !shows_on_next_line(operation.name)) {
    return fail("Redo OCR requires an explicit position after invisible text");
  }
  position_unknown_ = false;
  return pdf::write_operation(operation, content_);
}

// What the operator does besides showing its string (ISO 32000-1, table 109).
Status TextFilter::write_side_effects(const pdf::ContentOperation& operation) {
  // The operation 2 1 (abc) " leaves 2 Tw, 1 Tc and T*, so later text keeps its spacing and its
  // line.
  if (operation.name == "\"") {
    if (operation.operands.size() != 3) return fail("Invalid PDF text operator");
    TRY(pdf::write_operation({"Tw", {operation.operands[0]}}, content_));
    TRY(pdf::write_operation({"Tc", {operation.operands[1]}}, content_));
  }
  return shows_on_next_line(operation.name) ? pdf::write_operation({"T*"}, content_) : Status();
}

}  // namespace vexa::ocr
