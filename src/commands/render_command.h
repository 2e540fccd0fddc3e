// The page-rendering command: a PDF in a file system becomes images, PostScript, SVG or a PDF of some of its
// pages.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "budget/execution_budget.h"
#include "codecs/png_writer.h"
#include "commands/command_output.h"
#include "commands/render_document.h"
#include "vfs/file_system.h"

namespace vexa::commands {

// For a caller that runs the command again and again on one file, and reads each page straight back.
struct RenderSession {
  codecs::PngCompression png_compression = codecs::PngCompression::deflate;

  // What the caller has put into the input file, and keeps for as long as the session lives. While the file
  // still holds just that, the command takes no copy of it and parses it only once.
  ByteView expected_input;
  std::unique_ptr<RenderInput> last_input;
};

// `arguments` are without a program name. No file is written before every selected page has been rendered. A
// limit that was passed is recorded in the budget; charging the two outputs to it is left to the caller.
CommandOutput run_render_command(std::span<const std::string> arguments, vfs::FileSystem& file_system,
                                 ExecutionBudget& budget, RenderSession& session);
CommandOutput run_render_command(std::span<const std::string> arguments, vfs::FileSystem& file_system,
                                 ExecutionBudget& budget);

}  // namespace vexa::commands
