// The arguments of an ocrmypdf command.

#include "arguments.h"
#include "harness.h"
#include "ocr/cli/ocrmypdf_command.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest&) { ocr::parse_ocrmypdf_arguments(split_arguments(input)); }

}  // namespace vexa::fuzz
