/*
 * Turns the arguments of ocrmypdf into options, a text to print or an error. Requests for help or
 * the version are answered before any parsing, so they win over faulty arguments. Otherwise a
 * Parser works in three steps: it scans options and collects operands, fills in paths and
 * defaults, and then judges the finished combination. The first failure ends the work. During the
 * scan, the name in hand and any value attached to it are shared state that the option handlers
 * read, and a handler may consume the next argument as its value.
 */
#include "ocr/cli/ocrmypdf_command.h"

#include <algorithm>
#include <set>

#include "base/text.h"
#include "ocr/cli/arguments.h"
#include "ocr/cli/help_texts.h"
#include "ocr/request/builtin_models.h"

namespace vexa::ocr {
namespace {

constexpr std::string_view version_text = "16.10.4+vexa\n";
constexpr std::string_view standard_stream = "-";
constexpr std::uint16_t max_jobs = 256;
constexpr std::uint8_t max_verbosity = 2;

// The name and the attached value are views into the caller's strings, so the arguments must
// outlive the parser.
class Parser {
 public:
  explicit Parser(std::span<const std::string> arguments) : arguments_(arguments) {}

  // Callable only on an rvalue, because it moves the options out and leaves the parser spent.
  OcrmypdfOutcome parse() && {
    Status status = scan();
    if (status) status = take_operands();
    if (status) status = check_values();
    // The message comes from the step that failed, but the kind is kept apart: it stays at usage
    // unless conflict() has changed it.
    if (!status) return CliError{error_kind_, status.error().message};
    return std::move(options_);
  }

 private:
  Status scan() {
    while (!arguments_.at_end()) {
      const std::string& argument = arguments_.take();
      // What follows "--" is collected by the second loop as operands, even if it begins with a
      // dash.
      if (argument == "--") break;
      if (!looks_like_option(argument)) {
        operands_.push_back(argument);
        continue;
      }
      // Only long options are split: "--title=A" becomes the name "--title" with the value "A",
      // while "-l=eng" stays whole, matches no option and is refused.
      const auto assignment = argument.starts_with("--") ? split_once(argument, '=') : std::nullopt;
      name_ = assignment ? assignment->first : argument;
      attached_ = assignment ? std::optional(assignment->second) : std::nullopt;
      TRY(apply_option());
    }
    while (!arguments_.at_end()) operands_.push_back(arguments_.take());
    return {};
  }

  Status apply_option() {
    // A flag is set before its attached value is noticed. That does no harm, since the failure
    // discards all the options.
    if (apply_flag()) {
      if (attached_) return fail("{} does not take a value", name_);
      return {};
    }
    // The chain stops at the first handler that knows the option, so at most one of them consumes
    // a value. A bad value leaves through TRY at once and is not reported as an unsupported
    // option.
    if (TRY(apply_text_option()) || TRY(apply_number_option()) || TRY(apply_checked_option())) return {};
    return fail("Unsupported ocrmypdf option: {}", name_);
  }

  // Each of the four is false when the option is not one of its own.
  bool apply_flag() {
    PdfOptions& pdf = options_.pdf;
    // The assignment itself yields true, so setting the flag also reports the option as
    // recognized.
    if (is({"-s", "--skip-text"})) return pdf.skip_text = true;
    if (is({"-f", "--force-ocr"})) return pdf.force_ocr = true;
    if (is({"--redo-ocr"})) return pdf.redo_ocr = true;
    if (is({"-r", "--rotate-pages"})) return pdf.rotate_pages = true;
    if (is({"-c", "--clean"})) return pdf.clean = true;
    // Cleaning the final image implies cleaning before OCR, so both are set.
    if (is({"--clean-final"})) return pdf.clean = pdf.clean_final = true;
    if (is({"--remove-background"})) return pdf.remove_background = true;
    if (is({"-d", "--deskew"})) return pdf.deskew = true;
    if (is({"--jbig2-lossy"})) return pdf.jbig2_lossy = true;
    if (is({"-q", "--quiet"})) return quiet_ = true;
    // These are recognized but change nothing.
    return is({"--progress-bar", "--no-progress-bar", "--use-threads"});
  }

  Result<bool> apply_text_option() {
    PdfOptions& pdf = options_.pdf;
    if (is({"--tessdata-dir"})) return store(tessdata_dir_, value());
    // Each use appends an entry instead of replacing the last one, so the files keep the order of
    // the command line.
    if (is({"--tesseract-config"})) return store(options_.config_files.emplace_back(), value());
    if (is({"--output-type"})) return store(pdf.output_type, value());
    if (is({"--title"})) return store(pdf.title, value());
    if (is({"--author"})) return store(pdf.author, value());
    if (is({"--subject"})) return store(pdf.subject, value());
    if (is({"--keywords"})) return store(pdf.keywords, value());
    if (is({"--sidecar"})) return store(options_.sidecar, sidecar_value());
    return false;
  }

  Result<bool> apply_number_option() {
    PdfOptions& pdf = options_.pdf;
    if (is({"--tesseract-pagesegmode"})) return store(options_.psm, number("Invalid page segmentation mode"));
    if (is({"--tesseract-oem"})) return store(options_.oem, number("Invalid OCR engine mode"));
    if (is({"--image-dpi"})) return store(pdf.image_dpi, number("Invalid image DPI"));
    if (is({"--oversample"})) return store(pdf.oversample, number("Invalid DPI"));
    if (is({"-O", "--optimize"}))
      return store(pdf.optimize, number<std::uint8_t>("Invalid optimization level"));
    if (is({"--jpeg-quality", "--jpg-quality"})) {
      return store(pdf.jpeg_quality, number<std::uint8_t>("JPEG quality must be between 0 and 100"));
    }
    if (is({"--png-quality"})) {
      return store(pdf.png_quality, number<std::uint8_t>("PNG quality must be between 0 and 100"));
    }
    if (is({"--jbig2-page-group-size"})) return store(pdf.jbig2_page_group_size, page_group_size());
    if (is({"--jbig2-threshold"})) {
      return store(pdf.jbig2_threshold, fraction("JBIG2 threshold must be between 0.4 and 0.9"));
    }
    if (is({"--rotate-pages-threshold"})) {
      return store(pdf.rotate_pages_threshold, fraction("Invalid orientation confidence threshold"));
    }
    if (is({"-v", "--verbose"})) return store(options_.verbose, verbosity());
    return false;
  }

  Result<bool> apply_checked_option() {
    if (is({"-l", "--language"})) {
      TRY(add_languages(TRY(value())));
    } else if (is({"--mode"})) {
      TRY(set_mode(TRY(value())));
    } else if (is({"--pages"})) {
      options_.pdf.pages = TRY(value());
      // Parsed here only to report a malformed list early; the options keep the text.
      TRY(parse_page_ranges(*options_.pdf.pages));
    } else if (is({"-j", "--jobs"})) {
      constexpr std::string_view failure = "Jobs must be between 0 and 256";
      // The number is checked and then dropped. It is read as 16 bits because the limit itself,
      // 256, does not fit in 8.
      if (TRY(number<std::uint16_t>(failure)) > max_jobs) return fail(failure);
    } else if (is({"--pdf-renderer"})) {
      TRY(check_renderer(TRY(value())));
    } else if (is({"--plugin"})) {
      // Taken first so that a missing value is reported as a usage error and not as a conflict.
      TRY(value());
      return conflict("Python plugins are unavailable in the sandboxed OCR engine");
    } else {
      return false;
    }
    return true;
  }

  bool is(std::initializer_list<std::string_view> names) const { return is_one_of(name_, names); }

  template <typename Field, typename T>
  static Result<bool> store(Field& field, Result<T> value) {
    // A failed value returns from here before the assignment, so the field keeps what it had. When
    // an option is repeated, the last value wins.
    field = TRY(std::move(value));
    return true;
  }

  Result<std::string> value() {
    if (attached_) return std::string(*attached_);
    return arguments_.take_value_of(name_);
  }

  template <typename T = std::uint32_t>
  Result<T> number(std::string_view failure) {
    return parse_unsigned<T>(TRY(value()), failure);
  }

  Result<float> fraction(std::string_view failure) { return required(parse_f32(TRY(value())), failure); }

  Result<std::uint16_t> page_group_size() {
    constexpr std::string_view failure = "JBIG2 page group size must be between 1 and 10000";
    const auto size = TRY(number<std::uint16_t>(failure));
    if (size == 0) return fail(failure);
    return size;
  }

  Result<std::string> sidecar_value() {
    // The value is optional, and an empty string stands for the default name that take_operands
    // fills in. The next argument is taken unless it looks like an option: "--sidecar in.pdf
    // out.pdf" uses in.pdf as the sidecar and leaves a single operand. The bare form therefore
    // needs an option or "--" after it.
    if (!attached_ && (arguments_.at_end() || looks_like_option(arguments_.peek()))) return std::string();
    return value();
  }

  Result<std::uint8_t> verbosity() {
    // A bare -v means 1. The next argument is consumed only if it is a valid level, so "-v in.pdf"
    // keeps in.pdf as an operand, while "--verbose=3" reaches the range check and fails.
    if (!attached_ && (arguments_.at_end() || !is_one_of(arguments_.peek(), {"0", "1", "2"}))) return 1;
    constexpr std::string_view failure = "Verbosity must be 0, 1 or 2";
    const auto level = TRY(number<std::uint8_t>(failure));
    if (level > max_verbosity) return fail(failure);
    return level;
  }

  Status add_languages(std::string_view list) {
    if (has_invalid_language(list)) return fail("Expected language identifiers separated by '+'");
    for (const std::string_view name : split(list, '+')) {
      // The set spans repeated options, and the first appearance decides the order: "-l eng+deu -l
      // deu+fra" gives "eng+deu+fra". The order matters because the first language names the model
      // file.
      if (!languages_.emplace(name).second) continue;
      if (!options_.language.empty()) options_.language += '+';
      options_.language += name;
    }
    return {};
  }

  Status set_mode(std::string_view mode) {
    if (!is_one_of(mode, {"skip", "force", "redo", "default"})) return fail("Invalid OCR mode: {}", mode);
    // A mode only adds to the flags and clears none, so a second, different mode stays visible to
    // check_values, which refuses the combination. "default" sets nothing.
    options_.pdf.skip_text |= mode == "skip";
    options_.pdf.force_ocr |= mode == "force";
    options_.pdf.redo_ocr |= mode == "redo";
    return {};
  }

  Status check_renderer(std::string_view renderer) {
    if (renderer == "hocr") return conflict("The hocr PDF renderer is unavailable; use auto or sandwich");
    if (!is_one_of(renderer, {"auto", "sandwich"})) return fail("Invalid PDF renderer: {}", renderer);
    return {};
  }

  // Also fills in the defaults that follow from other values.
  Status take_operands() {
    if (operands_.size() != 2) return fail("Expected INPUT OUTPUT.pdf");
    options_.input = operands_[0];
    if (operands_[1] != standard_stream) options_.output = operands_[1];
    // An output of scan.pdf gives scan.pdf.txt. This has to happen before check_values compares
    // the sidecar with the other paths.
    if (options_.sidecar == "") options_.sidecar = operands_[1] + ".txt";
    // The language has to be settled before the model path, which is built from it. The path stays
    // empty when no directory was given.
    if (options_.language.empty()) options_.language = english_language;
    options_.model_path = model_path_in(tessdata_dir_, options_.language);
    return {};
  }

  Status check_values() {
    const PdfOptions& pdf = options_.pdf;
    if (!has_valid_image_dpi(pdf)) return fail("Image DPI must be between 1 and 5000");
    if (pdf.oversample > max_pdf_dpi) return fail("Oversample DPI must be between 0 and 5000");
    TRY(validate_optimization_options(pdf));
    if (!is_pdf_output_type(pdf.output_type)) return fail("Invalid output type: {}", pdf.output_type);
    // "-v 0" passes together with --quiet, because it equals the default.
    if (quiet_ && options_.verbose != 0) return conflict("Choose only one of --quiet and --verbose");
    if (has_several_text_modes(pdf))
      return conflict("Choose only one of --skip-text, --force-ocr and --redo-ocr");
    if (redoes_ocr_on_altered_pages(pdf)) {
      return conflict("--redo-ocr cannot be combined with --deskew, --clean-final or --remove-background");
    }
    TRY(validate_rotate_pages_threshold(pdf));
    if (!validate_psm(options_.psm) || !is_recognition_mode(options_.psm) ||
        loads_orientation_model(options_.psm)) {
      return fail("Supported page segmentation modes are 3–11 and 13");
    }
    TRY(validate_oem(options_.oem));
    if (sidecar_conflicts()) return conflict("Sidecar must differ from input and PDF output");
    return {};
  }

  bool sidecar_conflicts() const {
    // Uses the operand because options_.output is not assigned when the output is "-". A sidecar
    // of "-" thus conflicts with an output of "-", as both would be standard output, but not with
    // an input of "-", which is a different stream.
    return options_.sidecar == operands_[1] ||
           (options_.input != standard_stream && options_.sidecar == options_.input);
  }

  Failure conflict(std::string_view message) {
    error_kind_ = CliError::Kind::conflict;
    return fail(message);
  }

  ArgumentCursor arguments_;
  std::string_view name_;                     // Of the option in hand.
  std::optional<std::string_view> attached_;  // What followed its "=".
  std::vector<std::string> operands_;
  std::set<std::string> languages_;
  std::optional<std::string> tessdata_dir_;
  bool quiet_ = false;
  OcrmypdfOptions options_;
  CliError::Kind error_kind_ = CliError::Kind::usage;
};

}  // namespace

OcrmypdfOutcome parse_ocrmypdf_arguments(std::span<const std::string> arguments) {
  // Only arguments before "--" count, so a file named --help can still be given after it. Position
  // and role are otherwise ignored: "--title --help" prints the help.
  const std::span options(arguments.begin(), std::ranges::find(arguments, "--"));
  const auto has = [&](std::string_view option) { return std::ranges::count(options, option) > 0; };
  if (has("-h") || has("--help")) return std::string(ocrmypdf_help);
  if (has("--version")) return std::string(version_text);
  return Parser(arguments).parse();
}

}  // namespace vexa::ocr
