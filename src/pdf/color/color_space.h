#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/result.h"
#include "pdf/color/device_color.h"
#include "pdf/reader/object.h"

namespace vexa::pdf {

class PdfDocument;
class PdfFunction;

// The name by which a device is told of a space that never marks the page.
inline constexpr std::string_view invisible_color_space = "None";

// Follows references, and names through `resources` (a /ColorSpace resource value, or null), until the value
// is a device space's name, /Pattern, or no token at all.
Result<PdfObject> resolve_color_space(PdfDocument& document, PdfObject value, const PdfObject* resources);

// A colour space that paths, text and shadings can be painted in: a mapping of its colours to a device space.
// ICC-based and calibrated spaces count as the device space with as many components.
class ColorSpace {
 public:
  explicit ColorSpace(DeviceSpace space) : device_space_(space) {}

  // Fails for /Pattern and for the families that are not supported.
  static Result<ColorSpace> load(PdfDocument& document, const PdfObject& value, const PdfObject* resources);

  DeviceSpace device_space() const { return device_space_; }
  std::size_t components() const;

  // Whether to_device() changes nothing.
  bool is_device() const { return !palette_ && !tint_transform_; }

  // The separation /None, which never marks the page.
  bool is_invisible() const { return invisible_; }

  // The colour in force after the space has been selected (ISO 32000-1, 8.6.8).
  std::vector<double> initial_color() const;

  // Both fail unless `color` has components() values.
  Result<std::vector<double>> to_device(std::span<const double> color) const;
  Result<Rgb> to_rgb(std::span<const double> color) const;

 private:
  friend class ColorSpaceLoader;

  DeviceSpace device_space_;
  std::shared_ptr<const std::vector<std::vector<double>>> palette_;
  std::shared_ptr<const PdfFunction> tint_transform_;
  bool invisible_ = false;
};

}  // namespace vexa::pdf
