// A ToUnicode CMap, and the same bytes as text in each predefined CMap.

#include "harness.h"
#include "pdf/fonts/predefined_cmap.h"
#include "pdf/fonts/to_unicode.h"

namespace vexa::fuzz {

void fuzz_one(ByteView input, const StopTest& stop) {
  pdf::PdfBudget budget(reader_context(stop).limits);
  ignore(pdf::parse_to_unicode_cmap(input, budget));
  for (const char* name : {"UniGB-UTF16-H", "UniCNS-UTF16-H", "UniKS-UTF16-H", "UniKS-UCS2-H"}) {
    const pdf::PredefinedCMap cmap = *pdf::predefined_cmap(name);
    for (ByteView text = input; pdf::next_cid_from_utf16(cmap, text);) {
    }
  }
}

}  // namespace vexa::fuzz
