#pragma once

#include "ocr/engine/page_loader.h"
#include "ocr/recognition/recognition_output.h"

namespace vexa::ocr {

// Runs every page of `images` through one engine, and renders the outputs that the request's `config`
// selects. Page numbers, limits and the deadline run on across all images. A failure leaves no partial
// result.
Result<RecognitionOutput> run_recognition_and_render(std::span<const ImageInput> images,
                                                     const EngineRequest& request);

}  // namespace vexa::ocr
