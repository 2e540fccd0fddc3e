/*
 * Undoes the filters of an image and checks that the outcome has the size its description
 * promises. decode_image_samples first runs the stream filters that come before the codec, then
 * hands the result to SampleDecoder, which picks one method by codec. Plain, fax and JBIG2 data
 * come out as packed rows, JPEG and JPEG 2000 as four-byte pixels. Callers must step through the
 * rows by `row_size`, which can exceed what the width needs.
 */
#include "pdf/images/image_samples.h"

#include "base/arithmetic.h"
#include "base/number_text.h"
#include "codecs/fax/decoder.h"
#include "codecs/jbig2/decoder.h"
#include "codecs/jpeg/decoder.h"
#include "pdf/images/image_values.h"
#include "pdf/images/jpx_decoder.h"

namespace vexa::pdf {
namespace {

constexpr std::uint64_t default_fax_columns = 1728;

// The bilevel decoders mark black with 1, where an image's samples have 0.
void invert_bits(Bytes& rows) {
  for (std::uint8_t& byte : rows) byte ^= 0xFF;
}

// The codecs' buffers are bounded by the byte budget, not by the pool.
class SampleDecoder {
 public:
  SampleDecoder(PdfDocument& document, const ImageDescription& image, std::uint64_t byte_budget)
      : document_(document),
        image_(image),
        parameters_(image.filters.codec_parameters),
        byte_budget_(byte_budget) {}

  Result<ImageSamples> decode(StreamData data) {
    const ImageCodec codec = image_.filters.codec;
    // Plain data is exempt because plain() requires its exact length instead.
    if (codec != ImageCodec::plain && data.size() > byte_budget_) return fail(image_over_budget);
    switch (codec) {
      case ImageCodec::fax: return fax(data.view());
      case ImageCodec::jbig2: return jbig2(data.view());
      case ImageCodec::jpeg: return jpeg(data.view());
      case ImageCodec::jpeg2000: return jpeg2000(data.view());
      case ImageCodec::plain: break;
    }
    return plain(std::move(data));
  }

 private:
  std::size_t samples_per_pixel() const { return image_.color_space.samples_per_pixel; }

  // The rows have no padding, so `pixels` must be exactly as wide as the image for this row size
  // to be right.
  ImageSamples in_pixels(Bytes pixels) const {
    return {StreamData(std::move(pixels), {}), image_.width * bytes_per_pixel,
            ImageSamples::Layout::in_pixels};
  }

  Result<ImageSamples> plain(StreamData data) const {
    // Rows are padded to whole bytes: 10 pixels of 3 samples at 1 bit are 30 bits, hence 4 bytes.
    // The products saturate, since a wrapped one could match the length of short data.
    const std::uint64_t row_size =
        ceil_div(saturating_mul(image_.width, samples_per_pixel(), image_.bits), 8);
    if (data.size() != saturating_mul(row_size, image_.height))
      return fail("image data has the wrong length");
    return ImageSamples{std::move(data), row_size};
  }

  Result<codecs::FaxParameters> fax_parameters() {
    codecs::FaxParameters fax;
    if (const PdfObject k = TRY(document_.resolve_entry(parameters_, "K")); !k.is_null()) {
      // An absent /K keeps the codec's default. Anything else must be a token that parses as a
      // whole decimal number, so a /K of another type fails rather than falling back.
      fax.k = TRY(
          required(parse_decimal_i32(k.as_token() ? k.as_token()->text : ""), "malformed /K of an image"));
    }
    fax.end_of_line = TRY(read_flag(document_, parameters_, "EndOfLine"));
    fax.encoded_byte_align = TRY(read_flag(document_, parameters_, "EncodedByteAlign"));
    return fax;
  }

  Result<ImageSamples> fax(ByteView data) {
    const std::uint64_t columns = TRY(read_unsigned(document_, parameters_, "Columns", default_fax_columns));
    // Wider rows are fine. For an image 1000 pixels wide with the default of 1728 columns, each
    // row takes 216 bytes, and the surplus at its end is skipped by way of `row_size`.
    if (columns < image_.width) return fail("fax rows are narrower than their image");
    const std::uint64_t row_size = ceil_div(columns, 8);
    // The size asked for is that of full fax rows, not of the image's width. It saturates because
    // /Columns comes from the file and is not bounded by read_size.
    Bytes rows = TRY(codecs::ccitt_fax_decode(data, TRY(fax_parameters()), columns,
                                              saturating_mul(row_size, image_.height), byte_budget_,
                                              document_.stop_test()));
    // With /BlackIs1 true the decoder's own polarity is the one wanted, so the bits stay.
    if (!TRY(read_flag(document_, parameters_, "BlackIs1"))) invert_bits(rows);
    return ImageSamples{StreamData(std::move(rows), {}), row_size};
  }

  Result<ImageSamples> jbig2(ByteView data) {
    StreamLookup lookup = TRY(document_.resolve_object_or_stream(parameters_.get("JBIG2Globals")));
    // /JBIG2Globals holds segments shared between images. It is optional, and without it the
    // decoder gets an empty view.
    const StreamData globals =
        lookup.object.is_null() ? StreamData() : TRY(document_.load_stream_data(std::move(lookup)));
    // Each part may fit the budget by itself while the two together do not.
    if (globals.size() + data.size() > byte_budget_) return fail(image_over_budget);
    Bytes rows = TRY(codecs::decode_jbig2(data, globals.view(), image_.width, image_.height, byte_budget_,
                                          document_.stop_test()));
    invert_bits(rows);
    return ImageSamples{StreamData(std::move(rows), {}), ceil_div(image_.width, 8)};
  }

  Result<ImageSamples> jpeg(ByteView data) {
    auto transform = codecs::ColorTransform::unspecified;
    // Without a numeric /ColorTransform the setting stays unspecified, which is distinct from both
    // on and off.
    if (const auto value = TRY(document_.resolve_entry(parameters_, "ColorTransform")).as_f64()) {
      transform = *value != 0 ? codecs::ColorTransform::on : codecs::ColorTransform::off;
    }
    codecs::DecodedJpeg decoded =
        TRY(codecs::decode_jpeg(data, byte_budget_, transform, document_.stop_test()));
    const codecs::JpegHeader& header = decoded.header;
    // in_pixels() takes its row size from the dictionary, so a JPEG of another width would be read
    // with shifted rows. The channels must agree because the colour space is chosen from the
    // dictionary as well.
    if (header.width != image_.width || header.height != image_.height ||
        header.channels != samples_per_pixel()) {
      return fail("JPEG data differs from its image dictionary");
    }
    return in_pixels(std::move(decoded.pixels));
  }

  Result<ImageSamples> jpeg2000(ByteView data) {
    const JpxShape shape{image_.width, image_.height, samples_per_pixel()};
    return in_pixels(TRY(decode_jpx(data, shape, byte_budget_, document_.pool(), document_.stop_test())));
  }

  // The decoder borrows the document and the image, and `parameters_` points into the latter, so
  // both must outlive it.
  PdfDocument& document_;
  const ImageDescription& image_;
  const PdfObject& parameters_;
  std::uint64_t byte_budget_;
};

}  // namespace

Result<ImageSamples> decode_image_samples(PdfDocument& document, const ImageDescription& image,
                                          StreamData data, std::uint64_t byte_budget) {
  // The codec was taken out of this dictionary when the filters were read, so its data comes
  // through still encoded.
  StreamData unfiltered = TRY(document.decode_stream_filters(image.filters.before_codec, std::move(data)));
  return SampleDecoder(document, image, byte_budget).decode(std::move(unfiltered));
}

}  // namespace vexa::pdf
