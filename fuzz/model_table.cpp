// A trained-data file's component table and configuration.

#include "harness.h"
#include "ocr/request/model_config.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest&) { ignore(ocr::read_model_config(input)); }

}  // namespace vexa::fuzz
