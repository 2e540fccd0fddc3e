/*
 * Carries a request from its input to the finished result. run_recognition_and_render checks the
 * input size, reads the output selection and prepares the engine, then RecognitionRun loops over
 * the pages. Depending on the mode, a page is recognised, which extends the result's texts and the
 * OutputSet, or only yields a report. The stop test is repeated around the engine's work.
 */
#include "ocr/recognition/recognition.h"

#include <limits>

#include "ocr/engine/prepared_engine.h"
#include "ocr/recognition/output_set.h"
#include "ocr/request/builtin_models.h"

namespace vexa::ocr {
namespace {

Result<std::string> layout_report(Engine& engine, const StopTest& stop) {
  // The inner TRY passes on an engine failure; the outer one turns a missing layout into a
  // failure.
  const PageLayout layout =
      TRY(required(TRY(engine.analyse_layout(stop)), "OCR layout or orientation detection failed"));
  return fmt::format("Orientation: {}\nWritingDirection: {}\nTextlineOrder: {}\nDeskew angle: {:.4f}\n",
                     layout.orientation, layout.writing_direction, layout.textline_order,
                     double{layout.deskew_angle});
}

class RecognitionRun {
 public:
  RecognitionRun(PreparedEngine prepared, const EngineRequest& request, const OutputSelection& selection)
      : request_(request),
        engine_(std::move(prepared.engine)),
        pages_(std::move(prepared.pages)),
        stop_(prepared.deadline.stop_test()),
        outputs_(selection, request.limits.max_output_bytes, stop_) {}

  Result<RecognitionOutput> run() && {
    const bool recognizes = is_recognition_mode(request_.psm);
    result_.width = pages_.page().size.width;
    result_.height = pages_.page().size.height;
    if (recognizes) result_.tsv = tsv_header;

    for (int page = 0;; ++page) {
      TRY(recognizes ? recognize_page(page) : report_on_page(page));
      // The first page is loaded before the loop starts, so loading comes after the work on a
      // page.
      if (!TRY(pages_.load_next(engine_))) break;
      // Tested once a further page is known to exist and before `++page`, which would overflow.
      if (page == std::numeric_limits<int>::max()) return fail("OCR page count exceeded");
    }

    // The result's own texts share the byte budget with the artifacts.
    if (recognizes) result_.artifacts = TRY(std::move(outputs_).finish_outputs(text_bytes()));
    if (request_.psm == psm_orientation_only)
      result_.artifacts = {{orientation_language, to_bytes(result_.text)}};
    TRY(stop_());
    return std::move(result_);
  }

 private:
  std::uint64_t text_bytes() const {
    return result_.text.size() + result_.tsv.size() + result_.hocr.size() + result_.diagnostics.size();
  }

  // Only compares a total with the limit. The budget inside outputs_ learns of these texts in
  // finish_outputs.
  Status check_output_size(std::uint64_t bytes) const {
    if (bytes > request_.limits.max_output_bytes) return fail(output_limit_exceeded);
    return {};
  }

  Status report_on_page(int page) {
    // With 40 bytes held and a report of 60, an orientation run needs a limit of 200 and a layout
    // run one of 100.
    const bool is_orientation = request_.psm == psm_orientation_only;
    const Result<std::string> report =
        is_orientation ? engine_.orientation_report(page, stop_) : layout_report(engine_, stop_);
    TRY(stop_());  // It is the true cause when the engine was interrupted.
    // An orientation report is returned twice: as the text and as an artifact.
    TRY(check_output_size((text_bytes() + TRY(report).size()) * (is_orientation ? 2 : 1)));
    (is_orientation ? result_.text : result_.diagnostics) += *report;
    return {};
  }

  Status recognize_page(int index) {
    TRY(stop_());
    // The status is kept and not returned at once, so that a stop is reported before any engine
    // failure it caused.
    const Status recognized = engine_.recognize(request_.orientation_model(), stop_);
    TRY(stop_());
    TRY(recognized);

    RecognizedPage page{.index = index, .image = pages_.page()};
    page.text = TRY(engine_.text());
    page.tsv = TRY(engine_.tsv(index));
    page.hocr = TRY(engine_.hocr(index));
    TRY(check_output_size(text_bytes() + page.separator().size() + page.text.size() + page.tsv.size() +
                          page.hocr.size()));
    // Some formats are rendered by the engine in this call, so it must run before the next page is
    // loaded.
    TRY(outputs_.add_page(page, engine_));

    result_.text.append(page.separator()).append(page.text);
    result_.tsv += page.tsv;
    result_.hocr += page.hocr;
    if (index == 0) result_.confidence = TRY(engine_.mean_confidence());
    return stop_();
  }

  // Held by reference: the request must outlive the run.
  const EngineRequest& request_;
  Engine engine_;
  PageLoader pages_;
  // Must be declared before outputs_, whose initialiser uses it, because members are initialised
  // in order of declaration.
  StopTest stop_;
  OutputSet outputs_;
  RecognitionOutput result_;
};

}  // namespace

Result<RecognitionOutput> run_recognition_and_render(std::span<const ImageInput> images,
                                                     const EngineRequest& request) {
  TRY(check_input_bytes(images, request.limits));
  // Done before the engine is prepared, so a bad configuration fails without that work.
  const OutputSelection selection = TRY(select_outputs(request.config));
  return RecognitionRun(TRY(prepare_engine(images, request)), request, selection).run();
}

}  // namespace vexa::ocr
