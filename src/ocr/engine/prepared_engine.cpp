/*
 * Builds a new engine for each call and sets images on it. Both detectors share prepare_engine,
 * hand it a list of one image and then ask the engine for a single result. The deadline starts
 * before the engine is created, so setup, decoding and analysis all use up the same time.
 */
#include "ocr/engine/prepared_engine.h"

namespace vexa::ocr {

Result<PreparedEngine> prepare_engine(std::span<const ImageInput> images, const EngineRequest& request) {
  TRY(validate_ocr_request(request));
  const Deadline deadline = request.start_deadline();
  TRY(check_input_bytes(images, request.limits));
  Engine engine = TRY(Engine::create(request));
  PageLoader pages(images, request, deadline.stop_test());
  if (!TRY(pages.load_next(engine))) return fail("OCR image list is empty");
  TRY(deadline.check_cancel_and_deadline());
  return PreparedEngine{std::move(engine), deadline, std::move(pages)};
}

Result<float> detect_deskew_angle(const ImageInput& image, const EngineRequest& request) {
  PreparedEngine prepared = TRY(prepare_engine({&image, 1}, request));
  prepared.engine.set_page_segmentation_mode(psm_layout_only);
  const auto layout = prepared.engine.analyse_layout(prepared.deadline.stop_test());
  // Checked before the layout is unwrapped, so that a cancel or a timeout is reported as such and
  // not as whatever the interrupted analysis returned.
  TRY(prepared.deadline.check_cancel_and_deadline());
  return TRY(layout).value_or(PageLayout{}).deskew_angle;
}

Result<std::optional<PageOrientation>> detect_orientation(const ImageInput& image,
                                                          const EngineRequest& request) {
  PreparedEngine prepared = TRY(prepare_engine({&image, 1}, request));
  auto orientation = prepared.engine.detect_orientation(prepared.deadline.stop_test());
  TRY(prepared.deadline.check_cancel_and_deadline());
  return orientation;
}

}  // namespace vexa::ocr
