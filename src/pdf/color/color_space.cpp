/*
 * Turns a colour space value of a document into a ColorSpace, and colours of that space into
 * device colours or RGB. Loading first follows names and references, then branches on the family;
 * an indexed space or a separation loads the space beneath it by recursion. What comes out is a
 * device space, to which a palette or a tint function may be added, so converting a colour later
 * needs no document. to_rgb() goes through to_device(), which checks the number of components for
 * both.
 */
#include "pdf/color/color_space.h"

#include <algorithm>
#include <cmath>

#include "base/arithmetic.h"
#include "pdf/color/function.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {
namespace {

// Ends the search when names lead back to each other: with A standing for B and B for A, the loop
// gives up after 100 lookups.
constexpr int max_resource_lookups = 100;
constexpr int max_nesting = 4;  // An indexed space over a separation over an ICC-based one needs two levels.
constexpr std::uint64_t max_palette_index = 255;

}  // namespace

Result<PdfObject> resolve_color_space(PdfDocument& document, PdfObject value, const PdfObject* resources) {
  for (int lookups = 0; lookups < max_resource_lookups; ++lookups) {
    value = TRY(document.resolve_reference_chain(value));
    if (value.as_token() == nullptr) return value;
    const std::string_view name = TRY(required(value.as_name(), "invalid colour space"));
    // Tested before the resources are consulted, so an entry there under one of these names has no
    // effect.
    if (device_space_from_name(name) || name == "Pattern") return value;
    if (name.empty()) return fail("invalid colour space");

    const PdfObject spaces =
        resources != nullptr ? TRY(document.resolve_reference_chain(*resources)) : PdfObject();
    // Copied out of `spaces`, which is gone after this pass. The entry may be another name, which
    // the next pass looks up.
    value = *TRY(required(spaces.find(name), "colour space not in the resources"));
  }
  return fail("colour space names form a cycle");
}

// A friend of ColorSpace, because it fills in the palette, the tint function and the invisible
// mark, which have no public setters. `depth` grows by one with each space loaded beneath another.
class ColorSpaceLoader {
 public:
  ColorSpaceLoader(PdfDocument& document, const PdfObject* resources)
      : document_(document), resources_(resources) {}

  Result<ColorSpace> load(const PdfObject& value, int depth) {
    if (depth > max_nesting) return fail("colour spaces nested too deeply");
    const PdfObject resolved = TRY(resolve_color_space(document_, value, resources_));
    // A bare name is treated as an array of one, so /DeviceRGB and [/DeviceRGB] take the same path
    // below.
    const Array parts = resolved.as_array() != nullptr ? *resolved.as_array() : Array{resolved};
    if (parts.empty()) return fail("invalid colour space");

    const PdfObject head = TRY(document_.resolve_reference_chain(parts[0]));
    const std::string_view family = TRY(required(head.as_name(), "invalid colour space"));
    if (const auto device = device_space_from_name(family)) return ColorSpace(*device);
    if (family == "CalGray") return ColorSpace(DeviceSpace::gray);
    if (family == "CalRGB") return ColorSpace(DeviceSpace::rgb);
    // The size is part of the condition here and in the next two lines, so an array of the wrong
    // length ends in the unsupported error and parts[1] to parts[3] exist where they are read.
    if (family == "ICCBased" && parts.size() == 2) return load_icc_based(parts[1]);
    if (family == "Indexed" && parts.size() == 4) return load_indexed(parts, depth);
    if (family == "Separation" && parts.size() == 4) return load_separation(parts, depth);
    return fail("unsupported colour space {}", family);
  }

 private:
  Result<ColorSpace> load_icc_based(const PdfObject& stream) {
    // Just the component count is read, not the profile. A count that is absent or not an unsigned
    // number becomes 0, which fits no device space and so fails.
    const PdfObject count = TRY(document_.resolve_entry(TRY(document_.resolve_reference_chain(stream)), "N"));
    return ColorSpace(TRY(required(device_space_with_components(count.as_unsigned().value_or(0)),
                                   "invalid component count of an ICC-based colour space")));
  }

  // [/Indexed base highest-index table]
  Result<ColorSpace> load_indexed(const Array& parts, int depth) {
    const ColorSpace base = TRY(load(parts[1], depth + 1));
    const std::uint64_t highest =
        TRY(document_.resolve_reference_chain(parts[2])).as_unsigned().value_or(unlimited);
    // Has to precede the arithmetic on `highest`: with at most 256 entries of at most 4
    // components, the product below cannot overflow.
    if (highest > max_palette_index) return fail("invalid size of a palette");
    const Bytes table = TRY(read_table(parts[3]));
    const std::size_t width = base.components();
    // A highest index of 1 over an RGB base needs 2 * 3 = 6 bytes. Surplus bytes are ignored.
    if (table.size() < (highest + 1) * width) return fail("truncated palette");
    TRY(document_.budget().charge_working_memory(highest + 1));

    std::vector<std::vector<double>> palette;
    for (std::size_t index = 0; index <= highest; ++index) {
      std::vector<double> color(width);
      for (std::size_t i = 0; i < width; ++i) color[i] = table[index * width + i] / 255.0;
      // Entries are stored as device colours, already converted by the base, so a lookup needs no
      // second step. Over a separation with a CMYK alternate, one table byte becomes four values.
      palette.push_back(TRY(base.to_device(color)));
    }
    ColorSpace space(base.device_space());
    // Setting the palette makes is_device() false and components() 1, though device_space() is
    // still that of the base. Copies of the space share the palette.
    space.palette_ = std::make_shared<const decltype(palette)>(std::move(palette));
    space.invisible_ = base.invisible_;
    return space;
  }

  Result<Bytes> read_table(const PdfObject& value) {
    StreamLookup table = TRY(document_.resolve_object_or_stream(value));
    if (PdfString* const string = table.object.as_string()) return std::move(string->bytes);
    return TRY(document_.load_stream_data(std::move(table))).take();
  }

  // [/Separation colourant alternate-space tint-transform]
  Result<ColorSpace> load_separation(const Array& parts, int depth) {
    // Decided before the other two elements are read, so a broken alternate space or tint
    // transform does no harm here.
    if (TRY(document_.resolve_reference_chain(parts[1])).is_name("None")) {
      ColorSpace space(DeviceSpace::gray);
      space.invisible_ = true;
      return space;
    }
    ColorSpace space = TRY(load(parts[2], depth + 1));
    // to_device() hands the outputs of the tint function on as device components, so the alternate
    // space may not need a conversion of its own.
    if (!space.is_device()) return fail("invalid alternate space of a separation");
    // components() still counts those of the alternate space here, say 3 for RGB, which is the
    // number of outputs the function must have. Once the function is set, it gives 1.
    space.tint_transform_ =
        std::make_shared<const PdfFunction>(TRY(PdfFunction::parse(document_, parts[3], space.components())));
    return space;
  }

  PdfDocument& document_;
  const PdfObject* resources_;
};

Result<ColorSpace> ColorSpace::load(PdfDocument& document, const PdfObject& value,
                                    const PdfObject* resources) {
  return ColorSpaceLoader(document, resources).load(value, 0);
}

std::size_t ColorSpace::components() const { return is_device() ? component_count(device_space_) : 1; }

std::vector<double> ColorSpace::initial_color() const {
  if (tint_transform_) return {1};
  std::vector<double> color(components(), 0);
  // The test of is_device() matters: an indexed space over CMYK has one component, its index,
  // which must start at 0 and not at 1.
  if (is_device() && device_space_ == DeviceSpace::cmyk) color.back() = 1;
  return color;
}

Result<std::vector<double>> ColorSpace::to_device(std::span<const double> color) const {
  if (color.size() != components()) return fail("wrong number of colour components");
  if (palette_) {
    // With 4 entries, 2.6 picks entry 3, and so does 9. The palette has at least one entry, as
    // index 0 is always loaded, so size() - 1 does not wrap.
    return (*palette_)[std::min(saturating_cast<std::size_t>(std::round(color[0])), palette_->size() - 1)];
  }
  if (tint_transform_) {
    const PdfFunction::Outputs outputs = TRY(tint_transform_->evaluate(color[0]));
    // The array has room for four outputs; those beyond the components of the device space are
    // left behind.
    return std::vector<double>(outputs.begin(), outputs.begin() + component_count(device_space_));
  }
  return std::vector<double>(color.begin(), color.end());
}

Result<Rgb> ColorSpace::to_rgb(std::span<const double> color) const {
  return device_color_to_rgb(device_space_, TRY(to_device(color)));
}

}  // namespace vexa::pdf
