#pragma once

#include <optional>

#include "ocr/image/image.h"
#include "pdf/edit/editable_document.h"

namespace vexa::ocr {

// An image XObject of a form that the optimiser understands. It lives no longer than the stream is unchanged.
struct OptimizableImage {
  enum class Space { gray, rgb, indexed };
  enum class Encoding { unfiltered, flate, jpeg };

  const pdf::EditableObject* object = nullptr;
  ImageSize size;
  std::uint32_t bits_per_component = 8;
  Space space = Space::gray;
  Encoding encoding = Encoding::unfiltered;

  ByteView data() const { return object->stream->view(); }
  PixelLayout layout() const { return space == Space::rgb ? PixelLayout::rgb : PixelLayout::gray; }
  std::size_t components() const { return bytes_per_pixel(layout()); }

  // Whether the samples are the pixels of an Image in layout().
  bool has_plain_pixels() const { return bits_per_component == 8 && space != Space::indexed; }
};

// Nothing for any other object, for an image of more than `max_pixels`, and for one whose samples have a
// meaning of their own through /Decode or a soft mask's /Matte.
std::optional<OptimizableImage> describe_image(const pdf::EditableDocument& document,
                                               const pdf::EditableObject& object, std::uint64_t max_pixels);

}  // namespace vexa::ocr
