// The bridge to Tesseract. No exception leaves it, and no engine header shows through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/stop_test.h"
#include "ocr/image/image.h"
#include "ocr/request/config.h"
#include "ocr/request/engine_request.h"

namespace tesseract {
class TessBaseAPI;
}

namespace vexa::ocr {

// What layout analysis finds for the first block of a page, in the engine's own codes.
struct PageLayout {
  int orientation = 0;
  int writing_direction = 0;
  int textline_order = 0;
  float deskew_angle = 0;  // In radians.
};

struct PageOrientation {
  int degrees = 0;  // How far the page is turned clockwise: 0, 90, 180 or 270.
  float confidence = 0;
};

// Engines that a stop ended, kept to be freed once the call has answered: freeing what the engine had found
// on a large page can take most of a second. Destroying the set frees them, on whatever thread that happens.
class StoppedEngines {
 public:
  StoppedEngines();
  StoppedEngines(StoppedEngines&&) noexcept;
  StoppedEngines& operator=(StoppedEngines&&) noexcept;
  ~StoppedEngines();

  bool empty() const { return engines_.empty(); }

 private:
  friend class Engine;
  std::vector<std::unique_ptr<tesseract::TessBaseAPI>> engines_;
};

// While it lives, an engine of this thread that a stop ended goes into `kept` when it is destroyed, instead
// of being freed at once. Without one, every engine is freed at once.
class KeepStoppedEngines {
 public:
  explicit KeepStoppedEngines(StoppedEngines& kept);
  KeepStoppedEngines(const KeepStoppedEngines&) = delete;
  KeepStoppedEngines& operator=(const KeepStoppedEngines&) = delete;
  ~KeepStoppedEngines();

 private:
  StoppedEngines* outer_;
};

// Sets of stopped engines wait here, handed over from any thread, until a later call of
// free_waiting_engines() on any thread frees the oldest of them. Sets still waiting when the process exits
// are never freed.
void wait_to_be_freed(StoppedEngines engines);
void free_waiting_engines();

// One engine instance, which serves one request on one thread. After a failure it is only fit to be
// destroyed. Page numbers count from 0.
class Engine {
 public:
  // Loads the models of a validated request from memory, and applies its settings, dictionaries and mode.
  static Result<Engine> create(const EngineRequest& request);

  Engine(Engine&&) noexcept;
  Engine& operator=(Engine&&) noexcept;
  ~Engine();

  void set_page_segmentation_mode(std::uint32_t psm);

  // Copies a gray or RGB page of at most 32767 pixels a side. Without a resolution the engine estimates one.
  Status set_image(const ImageView& image, std::optional<std::int32_t> dpi);

  // These four work on the page that was set, and end early once `stop` fails. They then report some failure
  // or no result, so the caller tests `stop` afterwards. Recognition fails rather than leave out a text line
  // that the engine cannot take.
  Status recognize(ByteView orientation_model, const StopTest& stop);
  Result<std::optional<PageLayout>> analyse_layout(const StopTest& stop);
  Result<std::optional<PageOrientation>> detect_orientation(const StopTest& stop);
  Result<std::string> orientation_report(int page, const StopTest& stop);

  // The results of the last `recognize`. Any work that the engine does for them polls its `stop` too. The
  // first three are valid UTF-8.
  Result<std::string> text();
  Result<std::string> tsv(int page);
  Result<std::string> hocr(int page);
  Result<std::string> render(OutputFormat format, int page);  // ALTO, PAGE, UNLV and the box formats.
  Result<Image> thresholded_image();                          // Gray: 0 for ink, 255 for background.
  Result<int> mean_confidence();
  int source_resolution() const;

 private:
  Engine();

  // Notes whether `stop` has failed, after a step that it could end.
  void note_stop(const StopTest& stop);

  std::unique_ptr<tesseract::TessBaseAPI> api_;
  StopTest recognition_stop_;
  bool orientation_model_checked_ = false;
  bool stopped_ = false;
};

std::string engine_version();

// Every parameter of an engine that has no model, one to a line, after `variables` have been set on it.
Result<std::string> list_engine_parameters(std::span<const EngineVariable> variables);

}  // namespace vexa::ocr
