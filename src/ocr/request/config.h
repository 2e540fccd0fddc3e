// The `config` entries of a request: lines of a name, white space and a value, against a fixed allow-list.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "ocr/request/output_format.h"

namespace vexa::ocr {

struct EngineVariable {
  std::string name;
  std::string value;

  bool operator==(const EngineVariable&) const = default;
};

// The settings that go to the engine, in order and with repeats. Lines that select outputs are checked and
// left out.
Result<std::vector<EngineVariable>> parse_config_variables(std::span<const std::string> config);

struct OutputSelection {
  std::vector<OutputDescription> outputs;  // In the order of `output_formats`.
  bool textonly_pdf = false;
};

// Checks `config` as parse_config_variables does. Plain text is selected when no other document is.
Result<OutputSelection> select_outputs(std::span<const std::string> config);

// The entries share one byte budget with the user dictionaries.
Status check_config_size(std::span<const std::string> config, std::uint64_t dictionary_bytes);

bool has_control_character(std::string_view text);

}  // namespace vexa::ocr
