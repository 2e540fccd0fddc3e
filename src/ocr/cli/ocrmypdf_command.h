// The argument vector of an `ocrmypdf` command. Nothing is read or run: the caller does that.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "ocr/request/pdf_options.h"

namespace vexa::ocr {

struct OcrmypdfOptions {
  std::string input;
  std::optional<std::string> output;  // Absent: standard output.
  std::string language;
  std::vector<std::string> config_files;
  std::optional<std::string> model_path;
  std::optional<std::string> sidecar;
  std::uint32_t psm = psm_automatic;
  std::uint32_t oem = oem_best_available;
  std::uint8_t verbose = 0;
  PdfOptions pdf;
};

struct CliError {
  enum class Kind {
    conflict,  // A refused combination, or a feature that is unavailable.
    usage,
  };

  Kind kind;
  std::string message;
};

// A string is the help or the version, to be printed.
using OcrmypdfOutcome = std::variant<std::string, OcrmypdfOptions, CliError>;

// `arguments` are those after the command's name.
OcrmypdfOutcome parse_ocrmypdf_arguments(std::span<const std::string> arguments);

}  // namespace vexa::ocr
