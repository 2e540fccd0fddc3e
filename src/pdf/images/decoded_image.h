// Turns image XObjects and inline images (ISO 32000-1, 8.9) into pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/result.h"
#include "pdf/images/image_source.h"

namespace vexa::pdf {

class PdfDocument;

struct DecodedImage {
  std::size_t width = 0;
  std::size_t height = 0;
  Bytes pixels;  // R, G, B and straight alpha, in rows from top to bottom.

  // A stencil: the caller paints the fill colour with an alpha of 255 - R.
  bool image_mask = false;

  // Whether any alpha may be other than 255. Set here for a colour key, and by a caller that merges a mask.
  bool has_alpha = false;

  // The /SMask or /Mask stream, which the caller decodes and applies.
  std::optional<ObjectId> mask_id;

  bool interpolate = false;

  // How the image was stored.
  std::optional<ObjectId> source_id;  // Nothing for an inline image.
  std::uint64_t encoded_length = 0;   // 0 for an inline image.
  std::size_t bits_per_component = 0;
  std::size_t components = 0;  // 1, 3 or 4; 3 for an indexed image.
  bool indexed = false;
  bool from_dct = false;
  bool from_jbig2 = false;
  bool from_ccitt = false;
};

// Gives nothing for a PostScript XObject, which marks no page, and fails for all else that it cannot draw.
// The pixels, and each decoder's input and buffers, must fit `byte_budget`. `color_spaces` is the /ColorSpace
// value of the resources, or null. The document's stop test is polled throughout.
Result<std::optional<DecodedImage>> decode_image_xobject(PdfDocument& document, const ImageSource& source,
                                                         std::uint64_t byte_budget,
                                                         const PdfObject* color_spaces);

}  // namespace vexa::pdf
