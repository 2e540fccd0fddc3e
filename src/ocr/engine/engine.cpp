/*
 * Runs Tesseract on models, dictionaries and pages that are held in memory. Engine::create()
 * passes the settings and models to the engine, set_image() gives it a page, and recognize() or
 * one of the detection calls does the work; the text getters then read what recognize() left in
 * the engine. Long steps poll a StopTest through must_stop(), and those that take one as an
 * argument record whether it failed. That record decides whether the destructor frees the engine
 * at once or moves it to the set named by this thread's `kept_engines`, which can later join a
 * process-wide queue.
 */
#include "ocr/engine/engine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/interrupt.h>
#include <tesseract/ocrclass.h>
#include <tesseract/overlongline.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <utility>

#include "base/arithmetic.h"
#include "base/utf8.h"
#include "ocr/engine/memory_file.h"
#include "ocr/engine/model_registry.h"
#include "ocr/request/builtin_models.h"
#include "ocr/request/language.h"

namespace vexa::ocr {
namespace {

using tesseract::TessBaseAPI;

constexpr std::string_view operation_failed = "OCR operation failed";
constexpr std::string_view recognition_failed = "OCR recognition failed or exceeded its deadline";
constexpr std::string_view detection_failed = "OCR layout or orientation detection failed";
constexpr std::string_view rendering_failed = "Could not render OCR output";
constexpr std::string_view overlong_line =
    "OCR text line too long: more than about 900 times as long as it is high";

// Coordinates within the engine are signed 16-bit numbers.
constexpr std::uint32_t largest_engine_side = std::numeric_limits<std::int16_t>::max();

// The engine throws when one of its assertions fails, and when memory runs out.
template <typename Call>
auto guarded(std::string_view failure, const Call& call) -> decltype(call()) {
  // Whatever was thrown is replaced by the caller's `failure` text, so details of the exception
  // are not reported.
  try {
    return call();
  } catch (...) {
    return fail(failure);
  }
}

// For the engine's text getters, which return a `new[]` array or null.
template <typename Getter>
Result<std::string> engine_text(std::string_view failure, const Getter& getter) {
  // The copy into a string is guarded as well, since it can run out of memory. The array is
  // released on each path out.
  return guarded(failure, [&]() -> Result<std::string> {
    const std::unique_ptr<const char[]> text(getter());
    if (!text) return fail(failure);
    return std::string(text.get());
  });
}

Result<std::string> require_utf8(Result<std::string> text) {
  // An earlier failure passes through with its own message; only a text that was obtained is
  // checked.
  if (text && !is_valid_utf8(*text)) return fail("Invalid UTF-8 in Tesseract output");
  return text;
}

std::unique_ptr<TessBaseAPI> new_instance() {
  static std::once_flag silenced;
  // Leptonica's handler is shared by the whole process, so it is replaced once, before the first
  // instance is made.
  std::call_once(silenced, [] { leptSetStderrHandler([](const char*) {}); });
  return std::make_unique<TessBaseAPI>();
}

// In the two parallel lists that initialisation takes.
struct Variables {
  std::vector<std::string> names;
  std::vector<std::string> values;
  // The values hold paths to these files, and a path stops working when its descriptor is closed.
  // They must therefore outlive the initialisation that reads them.
  std::vector<MemoryFile> files;

  void add(std::string name, std::string value) {
    names.push_back(std::move(name));
    values.push_back(std::move(value));
  }

  Status add_file(std::string name, std::optional<std::string_view> contents) {
    // An absent dictionary sets no variable, but an empty one still gets a file and a path.
    if (!contents) return {};
    files.push_back(TRY(MemoryFile::create(*contents)));
    add(std::move(name), files.back().path());
    return {};
  }
};

// The bytes of `model` go in directly; other model files that the engine asks for are served by
// ModelRegistry::read_model_file. The caller therefore keeps a ModelRegistry alive around the call
// if further models are needed.
Status load_models(TessBaseAPI& api, ByteView model, const std::string& language,
                   tesseract::OcrEngineMode mode, const Variables& variables = {}) {
  // With a size of 0 the engine would take the bytes for the name of a directory.
  if (model.empty() || api.Init(as_text(model).data(), static_cast<int>(model.size()), language.c_str(), mode,
                                nullptr, 0, &variables.names, &variables.values,
                                /*set_only_non_debug_params=*/true, ModelRegistry::read_model_file) != 0) {
    return fail("the engine refused a model");
  }
  return {};
}

// An orientation model that is no listed language is handed over at recognition instead.
std::vector<NamedModel> collect_extra_models(const EngineRequest& request) {
  std::vector<NamedModel> models = request.sublanguages;
  // If it stayed in the list, check_loaded_languages() would expect it among the loaded languages
  // and refuse the request.
  if (loads_orientation_model(request.psm) && !lists_language(request.language, orientation_language)) {
    std::erase_if(models, [](const NamedModel& model) { return model.name == orientation_language; });
  }
  return models;
}

// The engine succeeds as long as any one language loads.
Status check_loaded_languages(const TessBaseAPI& api, std::string_view primary,
                              std::span<const NamedModel> extras) {
  std::vector<std::string> loaded;
  api.GetLoadedLanguagesAsVector(&loaded);
  const auto is_loaded = [&](std::string_view name) { return std::ranges::count(loaded, name) > 0; };
  if (!is_loaded(primary) || !std::ranges::all_of(extras, is_loaded, &NamedModel::name)) {
    return fail("a model was not loaded");
  }
  return {};
}

Status initialize(TessBaseAPI& api, const EngineRequest& request) {
  Variables variables;
  std::vector<EngineVariable> settings = TRY(parse_config_variables(request.config));
  for (auto& [name, value] : settings) variables.add(std::move(name), std::move(value));
  TRY(variables.add_file("user_words_file", request.user_words));
  TRY(variables.add_file("user_patterns_file", request.user_patterns));

  const std::string language(request.language);
  const std::vector<NamedModel> extras = collect_extra_models(request);
  // Must live until load_models() returns. The prefix is the data path that the engine forms from
  // the language when its model comes from memory; recognize() asks the engine for that path
  // instead.
  const ModelRegistry registry(language + "/", extras);
  // The requested engine mode is ignored only when the orientation model is the whole language
  // list, not when it is one of several.
  const auto mode = language == orientation_language ? tesseract::OEM_DEFAULT
                                                     : static_cast<tesseract::OcrEngineMode>(request.oem);
  TRY(load_models(api, request.model, language, mode, variables));
  return check_loaded_languages(api, first_language(language), extras);
}

// Leptonica gives no image beyond these sizes, and the engine would then write through a null pointer.
bool fits_engine_image(const ImageView& image) {
  // Leptonica pads rows to 32-bit words. Gray packs four pixels in a word and colour takes a word
  // for each, so a width of 10 needs 3 words or 10.
  const std::uint64_t words_per_row =
      image.layout == PixelLayout::gray ? ceil_div(image.size.width, 4) : image.size.width;
  // The second test is on the bytes of the whole image. At 30000 by 30000, gray needs 900,000,000
  // and passes; RGB needs 3,600,000,000 and is refused. A side of 0 is refused too. The first test
  // also keeps the 64-bit product from overflowing.
  return words_per_row < 1 << 24 && is_positive_i32(4 * words_per_row * image.size.height);
}

// The meaning is reversed here: a StopTest returns true while work may go on, whereas the engine
// expects true when it must cancel.
bool must_stop(void* stop, int /*words*/) { return !(*static_cast<const StopTest*>(stop))(); }

// Has layout analysis and orientation detection on this thread poll `stop`; see tools/engine/patches.
class InterruptScope {
 public:
  explicit InterruptScope(const StopTest& stop) {
    // Only the address is stored, so `stop` must outlive this scope. The destructor clears the
    // test rather than restoring an earlier one, so these scopes must not be nested.
    tesseract::SetInterruptTest(must_stop, const_cast<StopTest*>(&stop));
  }
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;
  ~InterruptScope() { tesseract::SetInterruptTest(nullptr, nullptr); }
};

// The set of the innermost KeepStoppedEngines on this thread, or null if there is none.
thread_local StoppedEngines* kept_engines = nullptr;

struct WaitingEngines {
  std::mutex mutex;
  std::deque<StoppedEngines> sets;
};

// Never destroyed: a worker thread may still be freeing a set while the process exits.
WaitingEngines& waiting_engines() {
  static auto* const waiting = new WaitingEngines;
  return *waiting;
}

}  // namespace

// These are defined here because destroying a `unique_ptr` needs the complete TessBaseAPI type,
// which the header only declares.
StoppedEngines::StoppedEngines() = default;
StoppedEngines::StoppedEngines(StoppedEngines&&) noexcept = default;
StoppedEngines& StoppedEngines::operator=(StoppedEngines&&) noexcept = default;
StoppedEngines::~StoppedEngines() = default;

// Scopes nest by remembering the outer set, so they must end in reverse order and on the thread
// that began them.
KeepStoppedEngines::KeepStoppedEngines(StoppedEngines& kept) : outer_(std::exchange(kept_engines, &kept)) {}
KeepStoppedEngines::~KeepStoppedEngines() { kept_engines = outer_; }

void wait_to_be_freed(StoppedEngines engines) {
  // An empty set would use up a later call of free_waiting_engines() without freeing anything.
  if (engines.empty()) return;
  WaitingEngines& waiting = waiting_engines();
  try {
    const std::scoped_lock lock(waiting.mutex);
    waiting.sets.push_back(std::move(engines));
  } catch (...) {  // Out of memory: they are freed at once.
  }
}

void free_waiting_engines() {
  StoppedEngines oldest;  // Freed after the lock is released.
  WaitingEngines& waiting = waiting_engines();
  const std::scoped_lock lock(waiting.mutex);
  if (waiting.sets.empty()) return;
  oldest = std::move(waiting.sets.front());
  waiting.sets.pop_front();
}

Engine::Engine() : api_(new_instance()) {}
Engine::Engine(Engine&&) noexcept = default;
Engine& Engine::operator=(Engine&&) noexcept = default;

Engine::~Engine() {
  // The test of `api_` is for an engine that was moved from: its pointer is null, but its
  // `stopped_` flag keeps its value.
  if (!stopped_ || !api_ || kept_engines == nullptr) return;
  try {
    kept_engines->engines_.push_back(std::move(api_));
  } catch (...) {  // Out of memory: the engine is freed at once.
  }
}

// Once set, the flag stays set, and `stop` is not asked again.
void Engine::note_stop(const StopTest& stop) { stopped_ = stopped_ || !stop(); }

Result<Engine> Engine::create(const EngineRequest& request) {
  Engine engine;
  // The precise reason is dropped for one message that names the language. The engine is freed at
  // once here, as no stop has been noted.
  if (!guarded(operation_failed, [&] { return initialize(*engine.api_, request); })) {
    return fail("Could not initialize OCR model '{}'", request.language);
  }
  engine.set_page_segmentation_mode(request.psm);
  return engine;
}

void Engine::set_page_segmentation_mode(std::uint32_t psm) {
  api_->SetPageSegMode(static_cast<tesseract::PageSegMode>(psm));
}

Status Engine::set_image(const ImageView& image, std::optional<std::int32_t> dpi) {
  // Both size checks come before the engine sees the pixels. A side of 32767 passes and one of
  // 32768 fails, even if the image is small in bytes.
  if (!fits_engine_image(image)) return fail(pixel_limit_exceeded);
  if (std::max(image.size.width, image.size.height) > largest_engine_side) {
    return fail("OCR image wider or taller than {} pixels", largest_engine_side);
  }
  return guarded(operation_failed, [&] {
    api_->SetImage(image.pixels.data(), static_cast<int>(image.size.width),
                   static_cast<int>(image.size.height), static_cast<int>(bytes_per_pixel(image.layout)),
                   static_cast<int>(image.row_bytes()));
    // The resolution belongs to the current image, so it is set after SetImage().
    if (dpi) api_->SetSourceResolution(*dpi);
    return Status();
  });
}

Status Engine::recognize(ByteView orientation_model, const StopTest& stop) {
  return guarded(recognition_failed, [&]() -> Status {
    // Lives through the whole recognition, because the engine may ask for the orientation model in
    // the middle of it.
    const ModelRegistry registry(api_->GetDatapath(), {{orientation_language, orientation_model}});
    // The engine would silently go on without an orientation model that it cannot load.
    if (loads_orientation_model(api_->GetPageSegMode()) && !std::exchange(orientation_model_checked_, true)) {
      // The trial load uses a throwaway instance and happens once per Engine, in the first
      // recognition whose mode needs the model.
      const std::string language(orientation_language);
      TRY(with_message(
          load_models(*new_instance(), orientation_model, language, tesseract::OEM_TESSERACT_ONLY),
          recognition_failed));
    }
    // Kept for the result getters, which run after this call has returned and may still make the
    // engine work.
    recognition_stop_ = stop;
    const InterruptScope interrupts(stop);
    tesseract::ETEXT_DESC monitor;
    // The recognizer polls this monitor, while the scope above covers the layout and orientation
    // steps that run within the same call. Both ask the same `stop`.
    monitor.cancel = must_stop;
    monitor.cancel_this = const_cast<StopTest*>(&stop);
    // The flag lies outside the instance and could still be set from an earlier recognition.
    tesseract::overlong_line_skipped = false;
    const int recognized = api_->Recognize(&monitor);
    // Comes before the failure returns, so that an engine that was stopped is also kept by its
    // destructor.
    note_stop(stop);
    if (recognized != 0) return fail(recognition_failed);
    // The engine leaves out a line that it could not recognise within bounded memory and time.
    if (tesseract::overlong_line_skipped) return fail(overlong_line);
    return {};
  });
}

Result<std::optional<PageLayout>> Engine::analyse_layout(const StopTest& stop) {
  return guarded(detection_failed, [&]() -> Result<std::optional<PageLayout>> {
    const InterruptScope interrupts(stop);
    const std::unique_ptr<tesseract::PageIterator> page(api_->AnalyseLayout());
    note_stop(stop);
    // No layout is an answer, not an error. A stop can look the same, which is why it is noted
    // first.
    if (!page) return std::nullopt;
    tesseract::Orientation orientation{};
    tesseract::WritingDirection direction{};
    tesseract::TextlineOrder order{};
    float angle = 0;
    page->Orientation(&orientation, &direction, &order, &angle);
    return PageLayout{orientation, direction, order, angle};
  });
}

Result<std::optional<PageOrientation>> Engine::detect_orientation(const StopTest& stop) {
  return guarded(detection_failed, [&]() -> Result<std::optional<PageOrientation>> {
    const InterruptScope interrupts(stop);
    PageOrientation found;
    // The two null arguments are for the script's name and confidence, which are not wanted.
    const bool detected = api_->DetectOrientationScript(&found.degrees, &found.confidence, nullptr, nullptr);
    note_stop(stop);
    if (!detected) return std::nullopt;
    return found;
  });
}

Result<std::string> Engine::orientation_report(int page, const StopTest& stop) {
  const InterruptScope interrupts(stop);
  // Unlike in detect_orientation(), finding nothing is a failure here, because engine_text() turns
  // null into one. The result is held back from TRY until the stop has been noted.
  Result<std::string> report = engine_text(detection_failed, [&] { return api_->GetOsdText(page); });
  note_stop(stop);
  return to_valid_utf8(TRY(std::move(report)));
}

Result<std::string> Engine::text() {
  const InterruptScope interrupts(recognition_stop_);
  // Invalid bytes fail the whole result, where orientation_report() converts them instead.
  return require_utf8(engine_text(operation_failed, [&] { return api_->GetUTF8Text(); }));
}

Result<std::string> Engine::tsv(int page) {
  const InterruptScope interrupts(recognition_stop_);
  return require_utf8(engine_text(operation_failed, [&] { return api_->GetTSVText(page); }));
}

Result<std::string> Engine::hocr(int page) {
  const InterruptScope interrupts(recognition_stop_);
  return require_utf8(engine_text(operation_failed, [&] { return api_->GetHOCRText(page); }));
}

Result<std::string> Engine::render(OutputFormat format, int page) {
  const InterruptScope interrupts(recognition_stop_);
  return engine_text(rendering_failed, [&]() -> char* {
    // Formats such as ALTO carry the name of the input, so a fixed one is supplied.
    api_->SetInputName("image");
    switch (format) {
      case OutputFormat::alto: return api_->GetAltoText(page);
      case OutputFormat::page_xml: return api_->GetPAGEText(page);
      case OutputFormat::unlv: return api_->GetUNLVText();
      case OutputFormat::lstm_box: return api_->GetLSTMBoxText(page);
      case OutputFormat::box: return api_->GetBoxText(page);
      case OutputFormat::wordstr_box: return api_->GetWordStrBoxText(page);
      // Formats with a method of their own, such as hOCR, are not served here: null becomes
      // `rendering_failed`.
      default: return nullptr;
    }
  });
}

Result<Image> Engine::thresholded_image() {
  const InterruptScope interrupts(recognition_stop_);
  constexpr std::string_view failure = "Could not render processed image";
  return guarded(failure, [&]() -> Result<Image> {
    // pixDestroy() takes the address of a pointer and clears it, so the deleter works on its own
    // copy.
    const auto destroy = [](Pix* pix) { pixDestroy(&pix); };
    const std::unique_ptr<Pix, decltype(destroy)> pix(api_->GetThresholdedImage());
    if (!pix || pixGetDepth(pix.get()) != 1) return fail(failure);
    const ImageSize size{static_cast<std::uint32_t>(pixGetWidth(pix.get())),
                         static_cast<std::uint32_t>(pixGetHeight(pix.get()))};
    Image image = Image::blank(size, PixelLayout::gray);
    for (std::size_t y = 0; y < size.height; ++y) {
      // Rows begin on whole 32-bit words: a 40-pixel row takes 2 words, so row 3 starts at word 6.
      const l_uint32* const bits = pixGetData(pix.get()) + y * pixGetWpl(pix.get());
      const MutableByteView row = image.row(y);
      // In a 1-bit Pix a set bit is black, hence 0 for it and 255 for a clear one.
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = GET_DATA_BIT(bits, x) ? 0 : 255;
    }
    return image;
  });
}

Result<int> Engine::mean_confidence() {
  const InterruptScope interrupts(recognition_stop_);
  return guarded(operation_failed, [&]() -> Result<int> { return api_->MeanTextConf(); });
}

int Engine::source_resolution() const { return api_->GetSourceYResolution(); }

std::string engine_version() { return to_valid_utf8(TessBaseAPI::Version()); }

Result<std::string> list_engine_parameters(std::span<const EngineVariable> variables) {
  return guarded(operation_failed, [&]() -> Result<std::string> {
    const std::unique_ptr<TessBaseAPI> api = new_instance();
    // Sets up the parameters without loading a model.
    api->InitForAnalysePage();
    for (const auto& [name, value] : variables) {
      if (!api->SetVariable(name.c_str(), value.c_str()))
        return fail("Could not set OCR parameter: {}", name);
    }
    constexpr std::size_t capacity = 256 << 10;
    std::string listing(capacity, '\0');
    std::FILE* const stream = fmemopen(listing.data(), capacity, "w");
    if (stream == nullptr) return fail(operation_failed);
    api->PrintVariables(stream);
    // Output may still sit in the stream's buffer, so a full array can show up only at the flush.
    // The position is read next, while the stream is still open.
    const bool is_whole = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    const auto length = static_cast<std::size_t>(std::ftell(stream));
    // fclose() stands first so that the stream is closed whatever the other tests say. A failed
    // ftell() gives -1, which turns into a huge length and is refused here.
    if (std::fclose(stream) != 0 || !is_whole || length >= capacity) {
      return fail("OCR parameter output byte limit exceeded");
    }
    // Cuts off the unused zero bytes of the 262144-byte buffer.
    listing.resize(length);
    return listing;
  });
}

}  // namespace vexa::ocr
