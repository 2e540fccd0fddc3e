// A trained-data file's component table and configuration.

#include "ocr/request/model_config.h"
#include "harness.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest&) { ignore(ocr::read_model_config(input)); }

}  // namespace vexa::fuzz
