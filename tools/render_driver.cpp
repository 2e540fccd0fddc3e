// A development aid: runs the render command on a file of the host, under the limits that a default
// recognizePdf call gives it, and copies what the command wrote into a directory.
//
//   render_driver INPUT OUTDIR [options...]

#include <filesystem>
#include <iostream>

#include "commands/render_command.h"
#include "support/host.h"
#include "vfs/escaped_bytes.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"

namespace vexa {
namespace {

constexpr std::uint64_t max_pixels = 40'000'000;
constexpr std::uint32_t timeout_ms = 30'000;
// With 40,000,000 pixels this allows 160,000,000 bytes each of input and output, and 640,000,000
// of memory.
constexpr ShellLimits limits{.max_output_bytes = 4 * max_pixels,
                             .max_memory_bytes = 16 * max_pixels,
                             .max_input_bytes = 4 * max_pixels};

// Copies just the plain files directly in the root; directories are passed over with their
// contents.
Status copy_outputs(vfs::FileSystem& file_system, const std::filesystem::path& directory) {
  const vfs::InodeRef root = file_system.root_inode();
  const vfs::HandleRef handle = TRY(file_system.opendir(root, {}));
  const vfs::DirectoryListing listing = TRY(file_system.readdir(root, handle, 0, unlimited, {}));
  TRY(file_system.releasedir(root, handle));

  std::filesystem::create_directories(directory);
  for (const vfs::DirectoryEntry& entry : listing.entries) {
    // The host's document was stored under this name by run, so it is not an output of the
    // command.
    if (entry.kind != vfs::NodeKind::File || entry.name == "input.pdf") continue;
    test::write_file(directory / entry.name, TRY(vfs::read_file_blocking(file_system, "/" + entry.name)));
  }
  return {};
}

Result<commands::ExitStatus> run(const char* input, const char* directory,
                                 std::vector<std::string> arguments) {
  const auto file_system = vfs::mount_memory_file_system(TRY(vfs::new_memory_file_system({})));
  TRY(vfs::write_file_blocking(*file_system, "/input.pdf", test::read_file(input)));
  arguments.insert(arguments.end(), {"/input.pdf", "/page"});

  ExecutionBudget budget(limits, timeout_ms);
  const commands::CommandOutput output = commands::run_render_command(arguments, *file_system, budget);
  // Standard output comes as escaped text, so decoding restores bytes that are not valid UTF-8;
  // the error output is printed as it stands.
  std::cout << vfs::decode_escaped_bytes(output.standard_output);
  std::cerr << output.error_output;
  if (!output.cause.empty() && std::getenv("RENDER_DRIVER_CAUSE") != nullptr)
    std::cerr << "cause: " << output.cause << '\n';
  // Files are copied whatever the command's status, so a failed run still leaves what it wrote. A
  // copy failure is returned in place of that status.
  TRY(copy_outputs(*file_system, directory));
  return output.status;
}

}  // namespace
}  // namespace vexa

int main(int argc, char** argv) try {
  if (argc < 3) {
    std::cerr << "Usage: render_driver INPUT OUTDIR [options...]\n"
                 "Set RENDER_DRIVER_CAUSE to be told why a page was refused.\n";
    return static_cast<int>(vexa::commands::ExitStatus::usage_error);
  }
  // The check above keeps argv + 3 within bounds; with exactly two arguments the range is empty
  // and no options are passed.
  const auto status = vexa::run(argv[1], argv[2], {argv + 3, argv + argc});
  // A failure around the command, such as in loading or copying files, ends in the handler below
  // with EXIT_FAILURE. The command's own failure is an exit status and is returned as such.
  if (!status) throw std::runtime_error(status.error().message);
  return static_cast<int>(*status);
} catch (const std::exception& error) {
  std::cerr << "render_driver: " << error.what() << '\n';
  return EXIT_FAILURE;
}
