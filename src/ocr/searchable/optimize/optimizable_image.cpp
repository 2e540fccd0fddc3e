/*
 * Decides whether an object is an image that the optimiser can handle, and sums up what the
 * decoders need to know of it. The dictionary's entries are tested one after another, and the
 * first that does not fit ends the matter with nothing. The description points at the object and
 * copies no data.
 */
#include "ocr/searchable/optimize/optimizable_image.h"

#include <bit>

#include "base/arithmetic.h"
#include "pdf/edit/object_type.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;
using Encoding = OptimizableImage::Encoding;
using Space = OptimizableImage::Space;

// 0 for any value but a direct integer that fits.
std::uint32_t unsigned_entry(const PdfObject& dictionary, std::string_view key) {
  // A negative number or one too large for 32 bits becomes 0 like a missing one, and
  // describe_image refuses 0 for both the dimensions and the bits.
  return checked_cast<std::uint32_t>(pdf::as_integer(dictionary.get(key)).value_or(0)).value_or(0);
}

std::optional<Space> space_of(const PdfObject& color_space) {
  if (color_space.is_name("DeviceRGB")) return Space::rgb;
  if (color_space.is_name("DeviceGray")) return Space::gray;
  const pdf::Array* const array = color_space.as_array();
  // The base space and the lookup table are not examined; indexed samples are only ever
  // recompressed without loss.
  if (array != nullptr && array->size() == 4 && array->front().is_name("Indexed")) return Space::indexed;
  return std::nullopt;
}

std::optional<Encoding> encoding_of(const PdfObject* filter) {
  if (filter == nullptr) return Encoding::unfiltered;
  // An array of one filter means the same as its bare name. A longer or empty array matches
  // neither name below, so it gives nothing.
  if (filter->as_array() != nullptr && filter->as_array()->size() == 1) filter = &filter->as_array()->front();
  if (filter->is_name("FlateDecode")) return Encoding::flate;
  if (filter->is_name("DCTDecode")) return Encoding::jpeg;
  return std::nullopt;
}

}  // namespace

std::optional<OptimizableImage> describe_image(const pdf::EditableDocument& document,
                                               const pdf::EditableObject& object, std::uint64_t max_pixels) {
  const PdfObject& entries = object.value;
  if (!object.stream || !entries.get("Subtype").is_name("Image")) return std::nullopt;
  const pdf::EditableObject* const soft_mask = document.find_stream(entries.get("SMask"));
  if (soft_mask != nullptr && soft_mask->value.find("Matte") != nullptr) return std::nullopt;
  if (entries.find("Decode") != nullptr) return std::nullopt;

  const ImageSize size{unsigned_entry(entries, "Width"), unsigned_entry(entries, "Height")};
  const std::uint32_t bits = unsigned_entry(entries, "BitsPerComponent");
  if (size.pixel_count() == 0 || size.pixel_count() > max_pixels) return std::nullopt;
  // Lets through 1, 2, 4 and 8. An image mask that leaves the entry out reads as 0 and is refused.
  if (!std::has_single_bit(bits) || bits > 8) return std::nullopt;

  // The colour space may be an indirect object, so it is resolved first.
  const std::optional<Space> space = space_of(document.resolve_or_null(entries.get("ColorSpace")));
  const std::optional<Encoding> encoding = encoding_of(entries.find("Filter"));
  if (!space || !encoding) return std::nullopt;
  return OptimizableImage{&object, size, bits, *space, *encoding};
}

}  // namespace vexa::ocr
