// The arguments of a tesseract command.

#include "arguments.h"
#include "harness.h"
#include "ocr/cli/tesseract_command.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest&) {
  ignore(ocr::parse_tesseract_arguments(split_arguments(input)));
}

}  // namespace vexa::fuzz
