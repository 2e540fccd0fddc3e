/*
 * Gathers an image dictionary into one ImageDescription and refuses combinations that the decoding
 * cannot handle. The order in describe_image matters: the codec must be known before the depth is
 * read, and the colour space before the depth, the /Decode array and the masks, because its
 * palette and sample count decide what those may hold. Sizes are compared with the byte budget
 * here, before any sample is decoded.
 */
#include "pdf/images/image_description.h"

#include <algorithm>
#include <bit>

#include "base/arithmetic.h"
#include "base/text.h"
#include "pdf/images/image_values.h"

namespace vexa::pdf {
namespace {

ImageCodec codec_of(std::string_view filter) {
  if (is_one_of(filter, {"CCITTFaxDecode", "CCF"})) return ImageCodec::fax;
  if (is_one_of(filter, {"DCTDecode", "DCT"})) return ImageCodec::jpeg;
  if (filter == "JBIG2Decode") return ImageCodec::jbig2;
  if (filter == "JPXDecode") return ImageCodec::jpeg2000;
  return ImageCodec::plain;
}

Result<Array> read_filter_chain(PdfDocument& document, const PdfObject& dictionary) {
  const PdfObject value = TRY(document.resolve_entry(dictionary, "Filter"));
  if (value.is_null()) return Array();
  // A lone filter becomes a chain of one, so that the callers handle a single form.
  Array chain = value.as_array() ? *value.as_array() : Array{value};
  for (PdfObject& filter : chain) filter = TRY(document.resolve_reference_chain(filter));
  return chain;
}

Result<ImageFilters> read_filters(PdfDocument& document, const PdfObject& dictionary) {
  Array chain = TRY(read_filter_chain(document, dictionary));
  PdfObject parameters = TRY(document.resolve_entry(dictionary, "DecodeParms"));
  const auto codec_of_filter = [](const PdfObject& filter) {
    return codec_of(filter.as_name().value_or(""));
  };

  ImageFilters filters;
  if (!chain.empty()) filters.codec = codec_of_filter(chain.back());
  if (filters.codec != ImageCodec::plain) {
    chain.pop_back();
    if (Array* listed = parameters.as_array()) {
      // The parameters run parallel to the filters, but the array may be shorter or longer. With
      // two filters and one entry, `chain` now has 1 element, so the list grows to 2: the new,
      // default entry goes to the codec and the first stays for the filter before it.
      listed->resize(chain.size() + 1);
      filters.codec_parameters = TRY(document.resolve_reference_chain(listed->back()));
      listed->pop_back();
    } else {
      filters.codec_parameters = parameters;
    }
  }
  for (const PdfObject& filter : chain) {
    // The codec at the end has been taken off by now, so one found here would be followed by
    // another filter, and its output would no longer be an image's samples.
    if (codec_of_filter(filter) != ImageCodec::plain) return fail("an image filter is not the last");
  }
  Dictionary before_codec;
  if (!chain.empty()) {
    dictionary_set(before_codec, "Filter", std::move(chain));
    if (!parameters.is_null()) dictionary_set(before_codec, "DecodeParms", std::move(parameters));
  }
  filters.before_codec = std::move(before_codec);
  return filters;
}

Status read_size(PdfDocument& document, const PdfObject& dictionary, std::uint64_t byte_budget,
                 ImageDescription& image) {
  image.width = TRY(read_unsigned(document, dictionary, "Width"));
  image.height = TRY(read_unsigned(document, dictionary, "Height"));
  if (image.width == 0 || image.height == 0) return fail("image without pixels");
  // The multiplication is checked, so a product that overflows is refused as well. Once this has
  // passed, pixel_bytes() and width * height cannot overflow.
  const auto size = checked_mul(image.width, image.height, bytes_per_pixel);
  if (!size || *size > byte_budget) return fail(image_over_budget);
  return {};
}

// Needs the filters, the stencil flag and the colour space to be set in `image`. For stencils and
// JPEG 2000 the depth is fixed, and /BitsPerComponent is not even read.
Result<std::size_t> read_bit_depth(PdfDocument& document, const PdfObject& dictionary,
                                   const ImageDescription& image) {
  if (image.image_mask) return 1;
  if (image.filters.codec == ImageCodec::jpeg2000) return 8;
  const std::uint64_t bits = TRY(read_unsigned(document, dictionary, "BitsPerComponent"));
  // A single set bit leaves 1, 2, 4, 8 and 16, and rules out 0. Indexed images stop at 8, since a
  // palette has at most 256 entries.
  if (!std::has_single_bit(bits) || bits > (image.color_space.is_indexed() ? 8 : 16)) {
    return fail("unsupported image depth of {} bits", bits);
  }
  return bits;
}

bool codec_supports_samples(const ImageDescription& image) {
  const ImageColorSpace& space = image.color_space;
  // A stencil qualifies too: its colour space is left at the default of one sample, and its depth
  // is 1.
  const bool is_bilevel = image.bits == 1 && space.samples_per_pixel == 1;
  switch (image.filters.codec) {
    case ImageCodec::fax: return is_bilevel && !space.is_indexed();
    case ImageCodec::jbig2: return is_bilevel;
    // This also refuses stencils, whose depth is 1.
    case ImageCodec::jpeg: return image.bits == 8 && !space.is_indexed();
    case ImageCodec::jpeg2000:
      return !image.image_mask && !space.is_indexed() && !space.icc && space.samples_per_pixel <= 3;
    case ImageCodec::plain: break;
  }
  return true;
}

// Missing bounds count as 0.
Result<ColorKey> read_color_key(PdfDocument& document, const Array& bounds, std::size_t samples_per_pixel) {
  ColorKey key{};
  for (std::size_t i = 0; i < std::min(bounds.size(), 2 * samples_per_pixel); ++i) {
    const double bound =
        TRY(required(TRY(document.resolve_reference_chain(bounds[i])).as_f64(), "malformed colour key"));
    (i % 2 == 0 ? key[i / 2].min : key[i / 2].max) = saturating_cast<std::int32_t>(bound);
  }
  return key;
}

// A soft mask takes precedence: once one is found, /Mask is not looked at. So `mask_id` and
// `color_key` are not both set.
Status read_masks(PdfDocument& document, const PdfObject& dictionary, ImageDescription& image) {
  const std::size_t samples_per_pixel = image.color_space.samples_per_pixel;
  const StreamLookup soft_mask = TRY(document.resolve_object_or_stream(dictionary.get("SMask")));
  if (soft_mask.id && soft_mask.object.as_dictionary()) {
    image.mask_id = soft_mask.id;
    image.matte = TRY(read_numbers(document, soft_mask.object, "Matte", samples_per_pixel));
    // The matte is given in the components of the image's colour space, which a stencil does not
    // have and a palette index does not express.
    if (image.matte && (image.image_mask || image.color_space.is_indexed())) {
      return fail("/Matte on a stencil or indexed image");
    }
    return {};
  }
  // Without this the image would be treated as one that has no soft mask, and would show parts
  // that were meant to be hidden.
  if (soft_mask.id && document.is_lost(*soft_mask.id)) return fail("an image's soft mask is lost");

  const StreamLookup mask = TRY(document.resolve_object_or_stream(dictionary.get("Mask")));
  // An array is a colour key, while a stream is a mask image of its own.
  if (const Array* bounds = mask.object.as_array()) {
    image.color_key = TRY(read_color_key(document, *bounds, samples_per_pixel));
  } else if (mask.is_stream()) {
    image.mask_id = mask.id;
  }
  return {};
}

}  // namespace

Result<ImageDescription> describe_image(PdfDocument& document, const PdfObject& dictionary,
                                        std::uint64_t byte_budget, const PdfObject* color_spaces) {
  ImageDescription image;
  image.filters = TRY(read_filters(document, dictionary));
  TRY(read_size(document, dictionary, byte_budget, image));
  image.image_mask = TRY(read_flag(document, dictionary, "ImageMask"));
  if (!image.image_mask) {
    image.color_space =
        TRY(load_image_color_space(document, dictionary.get("ColorSpace"), color_spaces, byte_budget));
  }
  image.bits = TRY(read_bit_depth(document, dictionary, image));
  if (!codec_supports_samples(image))
    return fail("an image's depth or colour space does not suit its filter");

  if (image.filters.codec == ImageCodec::jpeg2000) {  // /Decode does not apply (ISO 32000-1, 7.4.9).
    const PdfObject mask_in_data = TRY(document.resolve_entry(dictionary, "SMaskInData"));
    // An entry that is not a number fails here too, as an empty optional differs from 0.
    if (!mask_in_data.is_null() && mask_in_data.as_f64() != 0) return fail("/SMaskInData is not supported");
  } else {
    image.decode = TRY(read_numbers(document, dictionary, "Decode", 2 * image.color_space.samples_per_pixel));
  }
  TRY(read_masks(document, dictionary, image));
  // A colour key is budgeted at one more byte for each pixel, on top of the size that read_size
  // has checked. Dividing the budget avoids another product that could overflow.
  if (image.color_key && image.width * image.height > byte_budget / (bytes_per_pixel + 1)) {
    return fail(image_over_budget);
  }
  image.interpolate = document.entry_or_null(dictionary, "Interpolate").is_token("true");
  return image;
}

}  // namespace vexa::pdf
