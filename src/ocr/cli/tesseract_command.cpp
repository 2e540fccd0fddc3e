/*
 * Turns the arguments of a `tesseract` command into a text to print, a language listing or a full
 * set of options. Parser scans once from left to right: apply() files each argument into a field
 * or the operand list, and a help or version option ends the scan at once. Operands are
 * interpreted only after the scan, because the language, the model path and the output name depend
 * on options that may come later. The two listing flags are handled before that step, so they need
 * no operands.
 */
#include "ocr/cli/tesseract_command.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "ocr/cli/arguments.h"
#include "ocr/cli/help_texts.h"
#include "ocr/engine/engine.h"
#include "ocr/request/builtin_models.h"

namespace vexa::ocr {
namespace {

// The text of an option that ends the scan.
std::optional<std::string> information_for(std::string_view option) {
  if (is_one_of(option, {"-h", "--help"})) return std::string(tesseract_usage);
  if (is_one_of(option, {"-v", "--version"})) return fmt::format("tesseract {}\n", engine_version());
  if (option == "--help-psm") return std::string(tesseract_psm_help);
  if (option == "--help-oem") return std::string(tesseract_oem_help);
  if (option == "--help-extra") {
    return fmt::format("{}\n{}\n{}", tesseract_usage, tesseract_psm_help, tesseract_oem_help);
  }
  return std::nullopt;
}

Result<EngineVariable> parse_assignment(std::string_view text) {
  const auto [name, value] = TRY(required(split_once(text, '='), "Expected -c NAME=VALUE"));
  // White space in the name is refused because apply() joins name and value with a space: `a b=c`
  // would become `a b c`, with no telling where the name ends.
  if (name.empty() || std::ranges::any_of(decode_utf8(name), is_white_space) ||
      has_control_character(value)) {
    return fail("Invalid OCR configuration assignment");
  }
  return EngineVariable{std::string(name), std::string(value)};
}

class Parser {
 public:
  explicit Parser(std::span<const std::string> arguments) : arguments_(arguments) {}

  Result<TesseractOutcome> parse() && {
    while (!arguments_.at_end()) {
      const std::string& argument = arguments_.take();
      // The `--` itself is dropped, and what follows becomes operands unexamined, so a file may be
      // called `-l`.
      if (argument == "--") break;
      // Earlier arguments have been applied by now: `--foo --help` fails on `--foo`, while `--help
      // --foo` prints the help.
      if (auto text = information_for(argument)) return std::move(*text);
      TRY(apply(argument));
    }
    while (!arguments_.at_end()) operands_.push_back(arguments_.take());

    // The language listing wins if both flags were given. Neither listing reaches check_values().
    if (list_languages_) return LanguageListing{options_.tessdata_dir};
    if (print_parameters_) return TRY(parameter_listing());
    TRY(take_operands());
    TRY(check_values());
    return std::move(options_);
  }

 private:
  Status apply(const std::string& argument) {
    // Called only in the branches that need it, so a flag without a value leaves the next argument
    // alone.
    const auto value = [&] { return arguments_.take_value_of(argument); };
    if (!looks_like_option(argument)) {
      operands_.push_back(argument);
    } else if (argument == "--list-langs") {
      list_languages_ = true;
    } else if (argument == "--print-parameters") {
      print_parameters_ = true;
    } else if (argument == "-l") {
      language_ = TRY(value());
    } else if (argument == "-c") {
      assignments_.push_back(TRY(parse_assignment(TRY(value()))));
      // Kept in two shapes: pairs for list_engine_parameters(), and one string for the options,
      // where `-c x=1` becomes `x 1`.
      options_.config.push_back(assignments_.back().name + ' ' + assignments_.back().value);
    } else if (argument == "--psm") {
      options_.psm = TRY(parse_unsigned<std::uint32_t>(TRY(value()), "Invalid page segmentation mode"));
    } else if (argument == "--oem") {
      options_.oem = TRY(parse_unsigned<std::uint32_t>(TRY(value()), "Invalid OCR engine mode"));
    } else if (argument == "--dpi") {
      options_.dpi = TRY(parse_unsigned<std::uint32_t>(TRY(value()), "Invalid DPI"));
    } else if (argument == "--tessdata-dir") {
      options_.tessdata_dir = TRY(value());
    } else if (argument == "--user-words") {
      options_.user_words = TRY(value());
    } else if (argument == "--user-patterns") {
      options_.user_patterns = TRY(value());
    } else {
      return fail("Unsupported tesseract option: {}", argument);
    }
    return {};
  }

  Result<std::string> parameter_listing() const {
    if (!operands_.empty()) return fail("Parameter listing accepts -c settings, not file operands");
    // Run only for its checks; the parsed variables are dropped.
    TRY(parse_config_variables(options_.config));
    return "Tesseract parameters:\n" + TRY(list_engine_parameters(assignments_));
  }

  // Also fills in the values that follow from others.
  Status take_operands() {
    if (operands_.size() < 2) return fail("Expected INPUT OUTPUTBASE and optional config files");
    const bool orientation_only = options_.psm == psm_orientation_only;
    options_.language =
        language_.value_or(std::string(orientation_only ? orientation_language : english_language));
    options_.model_path = model_path_in(options_.tessdata_dir, options_.language);
    options_.input = operands_[0];
    options_.output_base = operands_[1];
    options_.config_files.assign(operands_.begin() + 2, operands_.end());
    // The third operand can choose the format and still stays among the config files: `in.png out
    // hocr` gives the output `out.hocr`. Orientation mode ends the name in `osd` whatever the
    // format.
    if (operands_.size() > 2 && is_one_of(operands_[2], {"hocr", "txt", "tsv"}))
      options_.format = operands_[2];
    if (options_.psm != psm_layout_only && !is_one_of(options_.output_base, {"-", "stdout"})) {
      options_.output = options_.output_base + '.' + (orientation_only ? "osd" : options_.format);
    }
    return {};
  }

  Status check_values() const {
    TRY(validate_psm(options_.psm));
    TRY(validate_oem(options_.oem));
    // An absent DPI passes; 0 and 2147483648 do not.
    if (options_.dpi && !is_positive_i32(*options_.dpi))
      return fail("DPI must be positive and fit in signed 32 bits");
    return validate_language_list(options_.language);
  }

  ArgumentCursor arguments_;
  std::vector<std::string> operands_;
  std::vector<EngineVariable> assignments_;
  std::optional<std::string> language_;
  bool list_languages_ = false;
  bool print_parameters_ = false;
  TesseractOptions options_;
};

}  // namespace

Result<TesseractOutcome> parse_tesseract_arguments(std::span<const std::string> arguments) {
  return Parser(arguments).parse();
}

}  // namespace vexa::ocr
