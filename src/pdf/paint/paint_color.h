#pragma once

#include <string_view>

#include "pdf/color/device_color.h"
#include "pdf/paint/operators.h"

namespace vexa::pdf {

// The colour space and the colour of filling, or of stroking.
class PaintColor {
 public:
  // Carries out a colour operator of either side.
  Status apply(std::string_view name, Operands operands);

  bool is_pattern() const { return kind_ == Kind::pattern; }

  // The colour to paint in, or nothing when painting leaves no mark. Fails for a pattern, and in a colour
  // space that is not supported.
  Result<std::optional<Rgb>> solid() const;

 private:
  enum class Kind { device, pattern, invisible, unsupported };

  Status select_space(Operands operands);
  Status set_components(DeviceSpace space, Operands operands);

  Kind kind_ = Kind::device;
  DeviceSpace space_ = DeviceSpace::gray;
  Rgb rgb_{};
};

}  // namespace vexa::pdf
