#pragma once

#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace vexa::ocr {

// Checks the component table of a trained-data file, and its configuration against the few settings that
// published models use. Returns the sublanguages that the model requires (at most one), as views of `model`.
Result<std::vector<std::string_view>> read_model_config(ByteView model);

}  // namespace vexa::ocr
