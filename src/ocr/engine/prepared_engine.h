// An engine's life: each call makes an instance of its own, and nothing is cached between calls.
#pragma once

#include "ocr/engine/engine.h"
#include "ocr/engine/page_loader.h"

namespace vexa::ocr {

struct PreparedEngine {
  Engine engine;
  Deadline deadline;
  PageLoader pages;  // Its first page is set on the engine.
};

// Validates the request, starts its clock, initialises an engine and sets the first page of `images`.
Result<PreparedEngine> prepare_engine(std::span<const ImageInput> images, const EngineRequest& request);

// The skew of a page in radians, by layout analysis alone; 0 for a page without a layout.
Result<float> detect_deskew_angle(const ImageInput& image, const EngineRequest& request);

// Nothing when the page has too little text to tell. The request's primary model must be an orientation
// model.
Result<std::optional<PageOrientation>> detect_orientation(const ImageInput& image,
                                                          const EngineRequest& request);

}  // namespace vexa::ocr
