/*
 * Turns an image's stream into raw samples or pixels, and fails where the data and the image's
 * dictionary disagree. For Flate data the predictor is read first, because PNG rows carry an extra
 * byte that changes how much must come out. The data is then inflated to that length, checked
 * against its checksum and freed of the predictor in place. JPEG data goes through the general
 * image reader, and is converted to the layout that the colour space calls for.
 */
#include "ocr/searchable/optimize/image_decoding.h"

#include <cstring>

#include "codecs/checksums.h"
#include "codecs/inflate.h"
#include "codecs/png_filter.h"
#include "ocr/image/image_file.h"
#include "ocr/image/image_format.h"
#include "pdf/edit/object_type.h"
#include "pdf/reader/filters/compression_filters.h"

namespace vexa::ocr {
namespace {

constexpr std::string_view wrong_size = "image data does not have the declared size";

enum class Predictor { none, tiff, png };

// ISO 32000-1, table 8. The predictor's rows must be the image's.
Result<Predictor> read_predictor(const pdf::EditableDocument& document, const OptimizableImage& image) {
  const pdf::PdfObject& parameters = *TRY(document.dereference(image.object->value.get("DecodeParms")));
  if (parameters.is_null()) return Predictor::none;
  TRY(pdf::require_dictionary(parameters));
  // A missing or null entry takes the default; one of another type than integer is an error.
  const auto read = [&](std::string_view key, std::int64_t otherwise) -> Result<std::int64_t> {
    const pdf::PdfObject& value = document.resolve_or_null(parameters.get(key));
    return value.is_null() ? otherwise : pdf::require_integer(value);
  };
  const std::int64_t number = TRY(read("Predictor", 1));
  if (number == 1) return Predictor::none;
  // The defaults count too: an RGB image whose parameters leave out /Colors reads 1 against 3
  // components and fails.
  if (std::cmp_not_equal(TRY(read("Colors", 1)), image.components()) ||
      TRY(read("Columns", 1)) != image.size.width ||
      TRY(read("BitsPerComponent", 8)) != image.bits_per_component) {
    return fail("predictor does not match the image");
  }
  // Below 8 bits the TIFF differences are between samples within a byte, which the byte-wise Sub
  // filter cannot undo.
  if (number == 2 && image.bits_per_component == 8) return Predictor::tiff;
  // The six values are treated alike, since each PNG row names its own filter in its first byte.
  if (number >= 10 && number <= 15) return Predictor::png;
  return fail("unsupported predictor {}", number);
}

Result<Bytes> inflate_exactly(ByteView data, std::uint64_t size, const StopTest& stop) {
  constexpr std::uint64_t highest_deflate_ratio = 1032;
  if (!pdf::has_zlib_header(data) || pdf::needs_preset_dictionary(data)) return fail("invalid zlib header");
  // Deflate cannot expand further than this, so a size out of reach fails before anything is
  // inflated: 1,032,000 bytes need at least 1000 bytes of input.
  if (size / highest_deflate_ratio > data.size()) return fail(wrong_size);
  data = data.subspan(pdf::zlib_header_size);
  codecs::Inflated inflated = TRY(codecs::inflate_raw(data, size, stop, size));
  if (inflated.bytes.size() != size) return fail(wrong_size);
  // The checksum starts where the deflate data ended. Bytes after it are ignored.
  const ByteView checksum = data.subspan(inflated.consumed);
  if (checksum.size() < pdf::zlib_checksum_size ||
      load_be<std::uint32_t>(checksum.data()) != codecs::adler32_update(inflated.bytes)) {
    return fail("invalid zlib checksum");
  }
  return std::move(inflated.bytes);
}

// In place. On whole bytes, the TIFF predictor is PNG's Sub filter on every row.
Status undo_predictor(Bytes& data, const OptimizableImage& image, Predictor predictor, std::size_t row_bytes,
                      const StopTest& stop) {
  constexpr std::uint8_t sub_filter = 1;
  const std::size_t tag_bytes = predictor == Predictor::png ? 1 : 0;
  // PNG filters look back by whole bytes, at least one: 1 for 1-bit gray, 3 for 8-bit RGB.
  const std::size_t pixel_bytes = ceil_div(image.components() * image.bits_per_component, 8);
  StopPacer pacer(stop);
  ByteView previous;
  for (std::size_t y = 0; y < image.size.height; ++y) {
    TRY(pacer.advance(row_bytes));
    // With tags, the reading position runs ahead of the writing one: for rows of 10 bytes, row 2
    // is read from 22 and written to 20. The filter byte must be read before the move, which can
    // overwrite it, and the ranges can overlap, hence memmove.
    const std::uint8_t* const encoded = &data[y * (tag_bytes + row_bytes)];
    const std::uint8_t filter = predictor == Predictor::png ? *encoded : sub_filter;
    const MutableByteView row(&data[y * row_bytes], row_bytes);
    std::memmove(row.data(), encoded + tag_bytes, row_bytes);
    TRY(codecs::png_unfilter_row(row, previous, pixel_bytes, filter));
    // Up, Average and Paeth need the decoded row above. The buffer keeps its size until the loop
    // ends, so this view stays valid.
    previous = row;
  }
  data.resize(row_bytes * image.size.height);
  return {};
}

}  // namespace

Result<Bytes> decode_flate_predictor_stream(const pdf::EditableDocument& document,
                                            const OptimizableImage& image, const StopTest& stop) {
  // Each row is padded to a whole byte: 10 pixels of 1-bit gray take 2 bytes.
  const std::uint64_t row_bytes =
      ceil_div(image.components() * image.size.width * image.bits_per_component, 8);
  if (image.encoding == OptimizableImage::Encoding::unfiltered) {
    if (image.data().size() != saturating_mul(row_bytes, image.size.height)) return fail(wrong_size);
    return to_bytes(image.data());
  }
  const Predictor predictor = TRY(read_predictor(document, image));
  const std::uint64_t stride = row_bytes + (predictor == Predictor::png ? 1 : 0);
  // A product that overflows saturates, and then fails the ratio test.
  Bytes samples = TRY(inflate_exactly(image.data(), saturating_mul(stride, image.size.height), stop));
  if (predictor != Predictor::none) TRY(undo_predictor(samples, image, predictor, row_bytes, stop));
  return samples;
}

Result<Image> decode_jpeg_stream(const OptimizableImage& image, std::uint64_t max_pixels,
                                 const StopTest& stop) {
  const std::optional<GuessedFormat> guess = guess_image_format(image.data());
  if (!guess || guess->format != ImageFormat::jpeg) return fail("not JPEG data");
  const std::unique_ptr<ImageFile> file = TRY(open_image(image.data()));
  // Compared before decoding, so that a mismatch costs no pixel work.
  if (file->size() != image.size) return fail(wrong_size);
  return convert_image(TRY(file->decode(DecodeLimits::for_pixels(max_pixels, stop))), image.layout());
}

}  // namespace vexa::ocr
