/*
 * Tracks the current colour of one side as a kind, a device space and an RGB value. Colour
 * operators change them, and the kind decides whether the other two count. Selecting an
 * unsupported space succeeds; the failure comes when solid() is asked for its colour.
 */
#include "pdf/paint/paint_color.h"

#include "pdf/color/color_space.h"

namespace vexa::pdf {

Status PaintColor::apply(std::string_view name, Operands operands) {
  if (name == "g" || name == "G") return set_components(DeviceSpace::gray, operands);
  if (name == "rg" || name == "RG") return set_components(DeviceSpace::rgb, operands);
  if (name == "k" || name == "K") return set_components(DeviceSpace::cmyk, operands);
  if (name == "cs" || name == "CS") return select_space(operands);

  // The remaining operators set components in the space chosen earlier, so the number of operands
  // they need depends on the operator that last set it.
  if (kind_ == Kind::device) return set_components(space_, operands);
  const bool names_pattern =
      (name == "scn" || name == "SCN") && operands.size() == 1 && operands[0].as_name();
  if (kind_ == Kind::pattern && !names_pattern) return fail("unsupported pattern colour");
  return {};
}

Result<std::optional<Rgb>> PaintColor::solid() const {
  if (kind_ == Kind::pattern) return fail("only paths can be filled with a pattern");
  if (kind_ == Kind::unsupported) return fail("painting in an unsupported colour space");
  return kind_ == Kind::device ? std::optional(rgb_) : std::nullopt;
}

Status PaintColor::select_space(Operands operands) {
  if (operands.empty()) return fail("too few operands");
  const std::string_view name = operands[0].as_name().value_or("");
  if (const auto space = device_space_from_name(name)) {
    kind_ = Kind::device;
    space_ = *space;
    // Selecting a space resets the colour. In CMYK that takes full black ink, as four zeros would
    // mean no ink.
    rgb_ = space_ == DeviceSpace::cmyk ? cmyk_to_rgb(0, 0, 0, 1) : Rgb{};
  } else if (name == "Pattern") {
    kind_ = Kind::pattern;
  } else {
    kind_ = name == invisible_color_space ? Kind::invisible : Kind::unsupported;
  }
  return {};
}

Status PaintColor::set_components(DeviceSpace space, Operands operands) {
  // Read before a field changes, so that bad operands leave the old colour in force.
  const OperandNumbers components = TRY(read_operand_numbers(operands, component_count(space)));
  kind_ = Kind::device;
  space_ = space;
  rgb_ = device_color_to_rgb(space, components);
  return {};
}

}  // namespace vexa::pdf
