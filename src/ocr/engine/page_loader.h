#pragma once

#include <memory>
#include <span>
#include <variant>

#include "ocr/engine/engine.h"
#include "ocr/image/image_file.h"

namespace vexa::ocr {

// An image file, or one page that is decoded already. Pixels count against `max_pixels` alone and declare no
// resolution; gray and RGB ones reach the engine without a further copy.
using ImageInput = std::variant<ByteView, ImageView>;

// Fails when the files among `inputs` are together larger than `max_input_bytes`.
Status check_input_bytes(std::span<const ImageInput> inputs, const OcrLimits& limits);

// Sets the pages of a list of images on an engine, one after the other, under one pixel budget. Each
// directory of a TIFF file is a page. The bytes behind the inputs must outlive the loader.
class PageLoader {
 public:
  PageLoader(std::span<const ImageInput> inputs, const EngineRequest& request, StopTest stop);

  // False when no page is left.
  Result<bool> load_next(Engine& engine);

  // The page that was set last: gray, or RGB with any transparency flattened onto white.
  ImageView page() const { return borrowed_page_.value_or(decoded_page_.view()); }

 private:
  Status charge(ImageSize size);
  Status open(ByteView file);
  Status load_from_file(Engine& engine);
  Status load_pixels(Engine& engine, const ImageView& pixels);

  std::vector<ImageInput> inputs_;
  std::size_t next_input_ = 0;
  std::optional<std::int32_t> dpi_;
  std::uint64_t pixels_left_;
  DecodeLimits decode_limits_;
  std::unique_ptr<ImageFile> file_;
  Image decoded_page_;
  std::optional<ImageView> borrowed_page_;
};

}  // namespace vexa::ocr
