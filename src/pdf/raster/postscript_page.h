#pragma once

#include "base/stop_test.h"
#include "codecs/rgba_view.h"

namespace vexa::pdf {

// An encapsulated page does not set the size of the paper.
enum class PostScriptKind { document, encapsulated };

// The body of a page that shows one RGB image; its alpha is ignored. Fails rather than return more than
// `byte_limit` bytes, and when the resolution gives the page no finite size.
Result<Bytes> write_postscript_page(const codecs::RgbaView& image, PostScriptKind kind,
                                    const codecs::Resolution& resolution, std::uint64_t byte_limit,
                                    const StopTest& stop = {});

}  // namespace vexa::pdf
