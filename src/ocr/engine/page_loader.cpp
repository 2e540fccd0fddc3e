/*
 * Turns a list of encoded files and ready pixels into engine pages, one for each successful call
 * of load_next. An open file is kept between calls, so its further pages come before the next
 * input. Every page is charged to one shared pixel budget before it is decoded or copied, and the
 * loader holds or borrows its pixels until the next call.
 */
#include "ocr/engine/page_loader.h"

#include <cmath>

#include "ocr/image/image_format.h"

namespace vexa::ocr {
namespace {

constexpr std::string_view invalid_image = "Invalid OCR image";
constexpr std::string_view invalid_tiff = "Invalid OCR TIFF";

// A cancel or the deadline, seen by a decoder, is no fault of the file.
template <typename T>
Result<T> blame_file(Result<T> result, std::string_view prefix, const StopTest& stop) {
  if (result) return result;
  TRY(stop());
  return fail("{}: {}", prefix, result.error().message);
}

std::optional<std::int32_t> declared_dpi(const ImageFile& file) {
  // Only the vertical density counts, and a result that is not positive means undeclared. For
  // example, 11800 pixels per metre are 299.72 per inch and give 300.
  const auto dpi = saturating_cast<std::int32_t>(std::round(shown_density(file).value_or(Density{}).y));
  return dpi > 0 ? std::optional(dpi) : std::nullopt;
}

}  // namespace

Status check_input_bytes(std::span<const ImageInput> inputs, const OcrLimits& limits) {
  std::vector<ByteView> files;
  for (const ImageInput& input : inputs) {
    if (const auto* file = std::get_if<ByteView>(&input)) files.push_back(*file);
  }
  return check_input_bytes(files, limits);
}

PageLoader::PageLoader(std::span<const ImageInput> inputs, const EngineRequest& request, StopTest stop)
    : inputs_(inputs.begin(), inputs.end()),
      dpi_(request.dpi),
      pixels_left_(request.limits.max_pixels),
      decode_limits_(DecodeLimits::for_pixels(request.limits.max_pixels, std::move(stop))) {}

Result<bool> PageLoader::load_next(Engine& engine) {
  decoded_page_ = {};
  borrowed_page_.reset();
  if (file_ && TRY(blame_file(file_->next_page(), invalid_tiff, decode_limits_.stop))) {
    TRY(decode_limits_.stop());
    TRY(load_from_file(engine));
    return true;
  }
  file_.reset();
  if (next_input_ == inputs_.size()) return false;

  const ImageInput& input = inputs_[next_input_++];
  if (const auto* pixels = std::get_if<ImageView>(&input)) {
    TRY(load_pixels(engine, *pixels));
  } else {
    TRY(open(std::get<ByteView>(input)));
    TRY(load_from_file(engine));
  }
  return true;
}

Status PageLoader::charge(ImageSize size) {
  const std::uint64_t count = size.pixel_count();
  // The row is measured as RGB even for a gray page. Requiring positive values also refuses an
  // empty page.
  const bool fits_int =
      is_positive_i32(bytes_per_pixel(PixelLayout::rgb) * size.width) && is_positive_i32(size.height);
  if (!fits_int || count > pixels_left_) return fail(pixel_limit_exceeded);
  pixels_left_ -= count;
  return {};
}

Status PageLoader::open(ByteView file) {
  const std::optional<GuessedFormat> guess = guess_image_format(file);
  // load_next has already moved next_input_ on, so it is 1 while the first input is opened.
  const bool is_further_tiff = next_input_ > 1 && guess && guess->format == ImageFormat::tiff;
  file_ = TRY(blame_file(open_image(file), is_further_tiff ? invalid_tiff : invalid_image, {}));
  return {};
}

Status PageLoader::load_from_file(Engine& engine) {
  TRY(charge(shown_size(*file_)));
  decoded_page_ = flatten_alpha_on_white(
      TRY(blame_file(decode_shown(*file_, decode_limits_), invalid_image, decode_limits_.stop)));
  // A resolution in the request wins over the one that the file declares.
  return engine.set_image(page(), dpi_ ? dpi_ : declared_dpi(*file_));
}

Status PageLoader::load_pixels(Engine& engine, const ImageView& pixels) {
  TRY(charge(pixels.size));
  if (pixels.layout == PixelLayout::rgba) {
    decoded_page_ = flatten_alpha_on_white(Image::copy_of(pixels));
  } else {
    borrowed_page_ = pixels;
  }
  return engine.set_image(page(), dpi_);
}

}  // namespace vexa::ocr
