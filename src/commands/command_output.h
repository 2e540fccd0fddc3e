#pragma once

#include <string>

namespace vexa::commands {

enum class ExitStatus { success = 0, failure = 1, output_file_error = 2, usage_error = 99 };

// A command never fails outright: every outcome is one of these.
struct CommandOutput {
  std::string standard_output;  // Bytes that are not UTF-8 travel as raw-byte code points.
  std::string error_output;
  ExitStatus status = ExitStatus::success;

  // Why a page failed, which the command's own texts do not say. For developers; it is no part of the output.
  std::string cause;
};

inline CommandOutput error_output(std::string message, ExitStatus status = ExitStatus::failure) {
  return {.error_output = std::move(message), .status = status};
}

}  // namespace vexa::commands
