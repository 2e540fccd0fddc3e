#pragma once

#include "pdf/images/jpx_codestream.h"

namespace vexa::pdf {

// The data itself if it is a bare codestream, else the one in its JP2 boxes (ITU-T T.800, Annex I). These
// must describe plain 8-bit gray or sRGB samples of `shape`.
Result<ByteView> find_jpx_codestream(ByteView data, const JpxShape& shape, const StopTest& stop);

}  // namespace vexa::pdf
