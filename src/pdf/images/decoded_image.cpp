/*
 * Decodes an image XObject or inline image into pixels, along with facts on how it was stored.
 * decode_image_xobject brings both sources into one ImageStream, and decode_stream then describes
 * the image, decodes its samples and converts them. The description comes first because the later
 * steps work from it. A mask is decoded here just for an image with a matte, whose conversion
 * needs it; otherwise the result names the mask by its id.
 */
#include "pdf/images/decoded_image.h"

#include "pdf/images/image_description.h"
#include "pdf/images/image_samples.h"
#include "pdf/images/pixel_conversion.h"
#include "pdf/reader/document.h"

namespace vexa::pdf {
namespace {

// The common form of both sources. An inline image keeps the defaults of `id` and
// `encoded_length`.
struct ImageStream {
  PdfObject dictionary;
  StreamData data;  // Decrypted.
  std::optional<ObjectId> id;
  std::uint64_t encoded_length = 0;
};

Result<ImageStream> open_xobject(PdfDocument& document, StreamLookup stream) {
  if (!TRY(document.resolve_entry(stream.object, "Subtype")).is_name("Image"))
    return fail("XObject is not an image");
  // Measured on the data as stored, since decryption can change the length.
  const std::uint64_t encoded_length = TRY(document.read_stream_data(stream)).size();
  StreamData data = TRY(document.decrypt_stream(stream));
  // The dictionary is moved out last, as the calls above still need the whole look-up.
  return ImageStream{std::move(stream.object), std::move(data), stream.id, encoded_length};
}

// The mask's own masks and matte play no part.
Result<StreamData> decode_matte_mask(PdfDocument& document, const ImageDescription& image,
                                     std::uint64_t byte_budget, const PdfObject* color_spaces) {
  // The caller must have made sure that `mask_id` is set.
  ImageStream stream = TRY(open_xobject(document, TRY(document.fetch_object_or_stream(*image.mask_id))));
  ImageDescription mask = TRY(describe_image(document, stream.dictionary, byte_budget, color_spaces));
  // The matte is undone pixel by pixel, so the mask needs the image's exact size and one gray
  // value for each pixel. An indexed mask also has one sample per pixel, but that is a palette
  // index, hence the separate test.
  if (mask.width != image.width || mask.height != image.height || mask.image_mask ||
      mask.color_space.samples_per_pixel != 1 || mask.color_space.is_indexed()) {
    return fail("a soft mask with /Matte does not match its image");
  }
  mask.matte.reset();
  // Reserved before the decoding, and then handed over with the pixels, so that the pool stays
  // charged for as long as they live.
  PoolReservation charge = TRY(PoolReservation::acquire(document.pool(), mask.pixel_bytes()));
  ImageSamples samples = TRY(decode_image_samples(document, mask, std::move(stream.data), byte_budget));
  Bytes pixels = TRY(convert_to_pixels(mask, std::move(samples), {}, document.budget()));
  return StreamData(std::move(pixels), std::move(charge));
}

Result<DecodedImage> decode_stream(PdfDocument& document, ImageStream stream, std::uint64_t byte_budget,
                                   const PdfObject* color_spaces) {
  const ImageDescription image = TRY(describe_image(document, stream.dictionary, byte_budget, color_spaces));
  ImageSamples samples = TRY(decode_image_samples(document, image, std::move(stream.data), byte_budget));
  StreamData soft_mask;
  // The mask gets what the image's own pixels leave of the budget. The subtraction is unsigned, so
  // those pixels must already fit. Without a matte the soft mask stays empty.
  if (image.matte)
    soft_mask = TRY(decode_matte_mask(document, image, byte_budget - image.pixel_bytes(), color_spaces));
  Bytes pixels = TRY(convert_to_pixels(image, std::move(samples), soft_mask.view(), document.budget()));

  // An indexed image has one sample per pixel, the index, but is reported with three components.
  const bool indexed = image.color_space.is_indexed();
  return DecodedImage{.width = image.width,
                      .height = image.height,
                      .pixels = std::move(pixels),
                      .image_mask = image.image_mask,
                      .has_alpha = image.color_key.has_value(),
                      .mask_id = image.mask_id,
                      .interpolate = image.interpolate,
                      .source_id = stream.id,
                      .encoded_length = stream.encoded_length,
                      .bits_per_component = image.bits,
                      .components = indexed ? 3 : image.color_space.samples_per_pixel,
                      .indexed = indexed,
                      .from_dct = image.filters.codec == ImageCodec::jpeg,
                      .from_jbig2 = image.filters.codec == ImageCodec::jbig2,
                      .from_ccitt = image.filters.codec == ImageCodec::fax};
}

}  // namespace

Result<std::optional<DecodedImage>> decode_image_xobject(PdfDocument& document, const ImageSource& source,
                                                         std::uint64_t byte_budget,
                                                         const PdfObject* color_spaces) {
  TRY(document.budget().check_stop());
  ImageStream stream;
  // Inline data needs no decryption of its own, because PDF encrypts the content stream around it
  // as a whole.
  if (const auto* inline_image = std::get_if<InlineImageSource>(&source)) {
    stream.dictionary = *inline_image->dictionary;
    stream.data = StreamData(inline_image->data);
  } else {
    StreamLookup xobject = TRY(document.resolve_object_or_stream(std::get<ObjectId>(source)));
    // Tested ahead of open_xobject, which would report this subtype as an error.
    if (TRY(document.resolve_entry(xobject.object, "Subtype")).is_name("PS")) return std::nullopt;
    stream = TRY(open_xobject(document, std::move(xobject)));
  }
  return TRY(decode_stream(document, std::move(stream), byte_budget, color_spaces));
}

}  // namespace vexa::pdf
