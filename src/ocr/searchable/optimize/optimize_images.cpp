/*
 * Goes through the document's images and replaces each one for which a smaller encoding is found.
 * An image is first described, then decoded and encoded anew: JPEG data as JPEG of lower quality,
 * other data as Flate of the same samples or of palette indices. The candidates compete on their
 * cost, and the winner must also beat the data already there. Whether loss is allowed depends on
 * the level and on how the image is used, so the masks are collected before the first image is
 * touched.
 */
#include "ocr/searchable/optimize/optimize_images.h"

#include <set>

#include "codecs/best_deflate.h"
#include "ocr/image/jpeg_writer.h"
#include "ocr/searchable/optimize/image_decoding.h"
#include "ocr/searchable/optimize/quantize.h"
#include "pdf/edit/compress_streams.h"

namespace vexa::ocr {
namespace {

using pdf::PdfObject;

struct LossyQualities {
  std::uint8_t jpeg = 0;
  std::uint8_t palette = 0;
};

// Nothing at the lossless level.
std::optional<LossyQualities> lossy_qualities(const PdfOptions& options) {
  if (options.optimize < 2) return std::nullopt;
  // A quality of 0 in the options keeps the level's own: level 3 with a JPEG quality of 60 gives
  // 60 and 30.
  LossyQualities qualities = options.optimize == 2 ? LossyQualities{75, 70} : LossyQualities{40, 30};
  if (options.jpeg_quality != 0) qualities.jpeg = options.jpeg_quality;
  if (options.png_quality != 0) qualities.palette = options.png_quality;
  return qualities;
}

// A new encoding of an image.
struct Candidate {
  pdf::Dictionary dictionary;
  Bytes data;
  std::size_t overhead = 0;  // About what the dictionary has grown by.

  std::size_t cost() const { return data.size() + overhead; }
};

// The other entries are carried over. /DecodeParms must go, because the samples no longer have a
// predictor and a reader would undo it a second time.
Result<Candidate> deflated(const OptimizableImage& image, ByteView samples, const StopTest& stop) {
  Bytes data = TRY(codecs::zlib_compress_best(samples, stop));
  Candidate candidate{*image.object->value.as_dictionary(), std::move(data)};
  dictionary_set(candidate.dictionary, "Filter", PdfObject::name("FlateDecode"));
  dictionary_remove(candidate.dictionary, "DecodeParms");
  return candidate;
}

// /BitsPerComponent is carried over as 8, which may_lose_detail has made sure of, so the indices
// must be one byte each.
Result<Candidate> indexed(const OptimizableImage& image, const IndexedPixels& pixels, const StopTest& stop) {
  constexpr std::size_t color_space_overhead = 100;
  const auto colors = static_cast<std::int64_t>(pixels.lookup.size() / image.components());
  const std::string_view base = image.layout() == PixelLayout::rgb ? "DeviceRGB" : "DeviceGray";
  Candidate candidate = TRY(deflated(image, pixels.indices, stop));
  // The third element is the highest index, not the count: a lookup of 768 bytes in RGB has 256
  // colours and gives 255.
  dictionary_set(candidate.dictionary, "ColorSpace",
                 pdf::Array{PdfObject::name("Indexed"), PdfObject::name(base), PdfObject::integer(colors - 1),
                            pdf::PdfString{.bytes = pixels.lookup, .hex_form = true}});
  // In hex form each byte of the lookup takes two digits, so 256 RGB colours count as 2 * 768 +
  // 100 = 1636 bytes.
  candidate.overhead = 2 * pixels.lookup.size() + color_space_overhead;
  return candidate;
}

class ImageOptimizer {
 public:
  ImageOptimizer(pdf::EditableDocument& document, const PdfOptions& options, std::uint64_t max_pixels,
                 const StopTest& stop)
      : document_(document), qualities_(lossy_qualities(options)), max_pixels_(max_pixels), stop_(stop) {
    // Masks are known by the address of their object, so objects must stay where they are while
    // the images are replaced. Null, for an image without such a stream, may enter the set, since
    // it equals no image's address.
    for (const auto& [id, object] : document.objects()) {
      if (!object.stream) continue;
      for (const std::string_view key : {"SMask", "Mask"})
        masks_.insert(document.find_stream(object.value.get(key)));
    }
  }

  Status optimize(pdf::ObjectId id, const pdf::EditableObject& object) {
    const std::optional<OptimizableImage> image = describe_image(document_, object, max_pixels_);
    if (!image) return {};
    const bool is_jpeg = image->encoding == OptimizableImage::Encoding::jpeg;
    std::optional<Candidate> best = TRY(is_jpeg ? reencode_jpeg(*image) : recompress(*image));
    // On a tie the image stays as it is.
    if (!best || best->cost() >= image->data().size()) return {};
    dictionary_set_length(best->dictionary, best->data.size());
    // The candidate owns its dictionary and data. The description refers to the old stream and
    // must not be used after this.
    document_.set_object(id, {std::move(best->dictionary), pdf::RawStream(std::move(best->data))});
    return {};
  }

 private:
  // Data that does not decode gives no candidate. If the stop test was the cause, its next run reports that.
  using Attempt = Result<std::optional<Candidate>>;

  // A mask's samples, and those that a colour key is matched against, must stay exact.
  bool may_lose_detail(const OptimizableImage& image) const {
    const PdfObject& entries = image.object->value;
    // A /Mask of either kind, stream or colour key, rules out loss.
    return qualities_ && image.has_plain_pixels() && !masks_.contains(image.object) &&
           entries.find("Mask") == nullptr && !entries.get("ImageMask").is_token("true");
  }

  // JPEG data has no lossless candidate here, so without permission to lose detail it is left
  // alone. The dictionary can be kept whole, because the filter and the pixel layout do not
  // change.
  Attempt reencode_jpeg(const OptimizableImage& image) const {
    if (!may_lose_detail(image) || image.object->value.find("DecodeParms") != nullptr) return std::nullopt;
    const Result<Image> pixels = decode_jpeg_stream(image, max_pixels_, stop_);
    if (!pixels) return std::nullopt;
    Bytes data = TRY(write_baseline_jpeg(pixels->view(), qualities_->jpeg, stop_));
    return Candidate{*image.object->value.as_dictionary(), std::move(data)};
  }

  // An image that we deflated ourselves is its own lossless candidate, which has beaten the unfiltered length
  // already. Only a palette can improve on it.
  Attempt recompress(const OptimizableImage& image) const {
    const bool is_deflated_by_us = image.object->unfiltered_length.has_value();
    if (is_deflated_by_us && !may_lose_detail(image)) return std::nullopt;
    const Result<Bytes> samples = decode_flate_predictor_stream(document_, image, stop_);
    if (!samples) return std::nullopt;
    std::optional<Candidate> best;
    if (!is_deflated_by_us) best = TRY(deflated(image, *samples, stop_));
    if (!may_lose_detail(image)) return best;

    // The samples can be passed as an image because may_lose_detail accepts only 8-bit gray or
    // RGB.
    const std::optional<IndexedPixels> pixels =
        TRY(quantize_to_palette({image.size, image.layout(), *samples}, qualities_->palette, stop_));
    if (!pixels) return best;
    Candidate with_palette = TRY(indexed(image, *pixels, stop_));
    // The overhead can decide: 49,000 bytes of indices with 256 RGB colours cost 50,636 and lose
    // to a lossless 50,000.
    if (!best || with_palette.cost() < best->cost()) best = std::move(with_palette);
    return best;
  }

  pdf::EditableDocument& document_;
  // Empty at the lossless level. Read only after may_lose_detail has said yes.
  std::optional<LossyQualities> qualities_;
  std::uint64_t max_pixels_;
  const StopTest& stop_;
  std::set<const pdf::EditableObject*> masks_;
};

}  // namespace

Status optimize_images(pdf::EditableDocument& document, const PdfOptions& options, std::uint64_t max_pixels,
                       const StopTest& stop) {
  document.prune();  // No time is spent on the images that replaced pages used to show.
  ImageOptimizer optimizer(document, options, max_pixels, stop);
  // Objects are replaced during this loop, each under its own existing id, so set_object must not
  // disturb the iteration.
  for (const auto& [id, object] : document.objects()) {
    TRY(stop());
    TRY(optimizer.optimize(id, object));
  }
  // A replaced dictionary may have dropped the last reference to a colour space or to decode
  // parameters.
  document.prune();
  TRY(pdf::compress_unfiltered_streams(document, stop));
  return stop();
}

}  // namespace vexa::ocr
