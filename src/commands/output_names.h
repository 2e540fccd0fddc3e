// The names of the render command's files, as the user would write them.
#pragma once

#include "commands/render_options.h"

namespace vexa::commands {

// For formats with a file for each page: the output root, a number as wide as the page count, and the
// extension.
std::string page_file_name(const RenderOptions& options, std::uint64_t page, std::uint64_t page_count);

// For PostScript and PDF output: the output root if there is one.
std::string document_file_name(const RenderOptions& options);

}  // namespace vexa::commands
