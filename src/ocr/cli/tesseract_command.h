// The argument vector of a `tesseract` command. No file is read and nothing is recognised: the caller does
// that.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ocr/request/modes.h"

namespace vexa::ocr {

struct TesseractOptions {
  std::string input;
  std::string language;
  std::uint32_t oem = oem_best_available;
  std::vector<std::string> config;  // One entry for each -c.
  std::uint32_t psm = psm_automatic;
  std::string format = "txt";
  std::string output_base;
  std::vector<std::string> config_files;
  std::optional<std::string> output;  // Absent: standard output, or a mode that writes no file.
  std::optional<std::string> model_path;
  std::optional<std::string> tessdata_dir;
  std::optional<std::string> user_words;  // File names, as is `user_patterns`.
  std::optional<std::string> user_patterns;
  std::optional<std::uint32_t> dpi;
};

struct LanguageListing {
  std::optional<std::string> tessdata_dir;
};

// A string is a help text, the version or the parameter listing, to be printed.
using TesseractOutcome = std::variant<std::string, LanguageListing, TesseractOptions>;

// `arguments` are those after the command's name.
Result<TesseractOutcome> parse_tesseract_arguments(std::span<const std::string> arguments);

}  // namespace vexa::ocr
