/*
 * Carries out the operators that select a colour space or set a colour, for filling or stroking.
 * run_color_operator drops them while colours are locked; otherwise a short-lived ColorOperator
 * updates the space held in the graphics state and sends the device its version of the operator.
 * Colours in spaces that are not device spaces are converted first and sent as a plain gray, RGB
 * or CMYK operator. For fills, the state also keeps the resulting RGB value.
 */
#include "pdf/content/color_operators.h"

#include <algorithm>

#include "base/text.h"

namespace vexa::pdf {
namespace {

using Kind = SelectedSpace::Kind;

// The kind is tested before the space is looked at. A space that needs conversion is announced
// under the name of the device space that its colours are converted to.
std::string_view name_for_device(const SelectedSpace& selected) {
  if (selected.kind == Kind::pattern) return "Pattern";
  if (selected.kind == Kind::unsupported) return "Unsupported";
  return selected.space.is_invisible() ? invisible_color_space
                                       : device_space_name(selected.space.device_space());
}

// One colour operator, acting on its side of the state.
class ColorOperator {
 public:
  // `name` must not be empty. Capital letters sort before 'a' in ASCII, so "SCN" acts on the
  // stroke side and "scn" on the fill side.
  ColorOperator(PaintContext& context, GraphicsState& state, std::string_view name, Operands operands)
      : context_(context),
        state_(state),
        name_(name),
        operands_(operands),
        side_(name.front() < 'a' ? PaintSide::stroke : PaintSide::fill),
        selected_(side_ == PaintSide::fill ? state.fill_space : state.stroke_space) {}

  Status run() {
    if (is_one_of(name_, {"cs", "CS"})) return select_space();
    // A copy, so that the state stays as it was if the operands turn out not to fit. The names sc,
    // SC, scn and SCN match no device operator below and keep the current space.
    SelectedSpace target = selected_;
    for (const DeviceSpace space : {DeviceSpace::gray, DeviceSpace::rgb, DeviceSpace::cmyk}) {
      if (name_ == device_color_operator(space, side_)) target = {.space = ColorSpace(space)};
    }
    // A colour without the operands that its space needs (so many finite numbers, or a pattern's name last)
    // changes nothing, neither the space nor the colour.
    if (!operands_fit(target)) return {};
    selected_ = target;
    return set_color();
  }

 private:
  Status paint(std::string_view name, Operands operands) {
    return context_.paint(Operator{name, operands, state_.ctm});
  }

  // Surplus operands are accepted, and just the leading ones are checked. An unsupported or
  // invisible space takes anything, since set_color then paints nothing.
  bool operands_fit(const SelectedSpace& target) const {
    if (target.kind == Kind::pattern) return !operands_.empty() && operands_.back().as_name().has_value();
    if (target.kind == Kind::unsupported || target.space.is_invisible()) return true;
    const std::size_t count = target.space.components();
    return operands_.size() >= count &&
           std::ranges::all_of(operands_.first(count),
                               [](const PdfObject& operand) { return operand.as_finite().has_value(); });
  }

  Status select_space() {
    const auto name = operands_.empty() ? std::nullopt : operands_.front().as_name();
    if (!name) return {};
    selected_ = *TRY(context_.color_space(*name));
    // The tracked fill colour belonged to the previous space.
    if (side_ == PaintSide::fill) state_.fill_rgb = {};
    TRY(paint(name_, Array{PdfObject::name(name_for_device(selected_))}));
    if (selected_.space.is_device() || selected_.space.is_invisible()) return {};
    // The device was told only the name of a device space, so the initial colour of the real space
    // has to be converted and sent as well.
    return paint_converted(selected_.space.initial_color());
  }

  Status set_color() {
    if (selected_.kind == Kind::unsupported || selected_.space.is_invisible()) return {};
    std::vector<double> color(selected_.space.components());
    if (!selected_.space.is_device()) {
      TRY(read_leading_numbers(operands_, color));
      return paint_converted(color);
    }
    // The device reads these operands again, in the space that it keeps itself.
    TRY(paint(name_, operands_));
    // A last operand that is not a name makes select_pattern do nothing, so plain numbers pass
    // through here unharmed.
    if (is_one_of(name_, {"scn", "SCN"}) && !operands_.empty()) TRY(select_pattern(operands_.back()));
    if (selected_.kind == Kind::color && read_leading_numbers(operands_, color)) track_fill(color);
    return {};
  }

  Status paint_converted(std::span<const double> color) {
    const std::vector<double> converted = TRY(selected_.space.to_device(color));
    track_fill(converted);
    return paint(device_color_operator(selected_.space.device_space(), side_), number_operands(converted));
  }

  Status select_pattern(const PdfObject& operand) {
    const std::string_view name = operand.as_name().value_or("");
    if (name.empty()) return {};
    SetFillPattern op{.stroking = side_ == PaintSide::stroke};
    const PdfObject* const pattern = context_.scopes().find(&PageResources::patterns, name);
    // A pattern that is not found, or is not an indirect reference, still reaches the device, as
    // an op with `pattern` left unset.
    if (pattern != nullptr && pattern->as_reference() != nullptr) op.pattern = *pattern->as_reference();
    return context_.paint(op);
  }

  void track_fill(std::span<const double> device_color) {
    if (side_ != PaintSide::fill) return;
    state_.fill_rgb = pack_fill_rgb(device_color_to_rgb(selected_.space.device_space(), device_color));
  }

  PaintContext& context_;
  GraphicsState& state_;
  std::string_view name_;
  Operands operands_;
  // Must stay declared before `selected_`, whose initialiser reads it: members are initialised in
  // the order of declaration.
  PaintSide side_;
  SelectedSpace& selected_;
};

}  // namespace

std::string_view device_color_operator(DeviceSpace space, PaintSide side) {
  const bool fill = side == PaintSide::fill;
  if (space == DeviceSpace::gray) return fill ? "g" : "G";
  if (space == DeviceSpace::rgb) return fill ? "rg" : "RG";
  return fill ? "k" : "K";
}

Array number_operands(std::span<const double> numbers) {
  Array operands;
  for (const double number : numbers) operands.push_back(PdfObject::number(number));
  return operands;
}

bool is_color_operator(std::string_view name) {
  return is_one_of(name, {"g", "G", "rg", "RG", "k", "K", "cs", "CS", "sc", "SC", "scn", "SCN"});
}

Status run_color_operator(PaintContext& context, GraphicsState& state, std::string_view name,
                          Operands operands) {
  // Neither the device nor the state sees the operator.
  if (state.color_locked) return {};
  return ColorOperator(context, state, name, operands).run();
}

}  // namespace vexa::pdf
