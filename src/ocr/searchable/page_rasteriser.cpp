/*
 * Draws single pages by running the render command against a file system held in memory. Opening
 * puts the input file there once; each page then runs the command under a new budget, reads back
 * the PNG it wrote, deletes it and decodes it. Limits come from the job, and its deadline is
 * checked before a failure of the command is reported.
 */
#include "ocr/searchable/page_rasteriser.h"

#include "ocr/image/image_file.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"
#include "vfs/runtime/removal.h"

namespace vexa::ocr {
namespace {

constexpr const char* input_path = "/input.pdf";
constexpr const char* output_root = "/page";
// The output root with the extension that the command adds under -singlefile and -png, so the two
// paths must change together.
constexpr const char* output_path = "/page.png";

constexpr std::uint64_t memory_bytes_per_pixel = 16;

}  // namespace

Result<PageRasteriser> PageRasteriser::open(std::shared_ptr<const Bytes> file, const PdfJob& job) {
  // The total has room for the input file on top of the working bytes, so a large input does not
  // eat into the space for pictures.
  const vfs::MemoryLimits limits{.max_total_bytes = saturating_add(file->size(), job.working_bytes()),
                                 .max_file_bytes = job.working_bytes(),
                                 .max_inodes = 16,
                                 .max_symlink_hops = 32};
  const std::shared_ptr<vfs::MemoryStorage> storage = TRY(vfs::new_memory_file_system(limits));
  // Must come before the write below, which can then share the lent bytes.
  TRY(storage->write_lock())->lend(file);
  auto file_system = vfs::mount_memory_file_system(storage);
  TRY(vfs::write_file_blocking(*file_system, input_path, *file));
  return PageRasteriser(std::move(file), job, std::move(file_system));
}

Result<Image> PageRasteriser::rasterise_page(std::uint32_t page, const RasterScale& scale) {
  const Status rendered = run_command(page, scale);
  // The command has words of its own for a cancel and a timeout; the call gives the same texts as elsewhere.
  TRY(job_.check_deadline());
  TRY(rendered);
  const Bytes png =
      TRY(vfs::read_file_blocking(*file_system_, output_path, {.byte_limit = job_.working_bytes()}));
  // Frees the space for the next page, and keeps an old picture from being read in its place.
  TRY(vfs::remove_path_blocking(*file_system_, output_path));
  return flatten_alpha_on_white(TRY(decode_image(png, {job_.working_bytes(), job_.deadline.stop_test()})));
}

Status PageRasteriser::run_command(std::uint32_t page, const RasterScale& scale) {
  const ShellLimits limits{
      .max_output_bytes = job_.working_bytes(),
      .max_memory_bytes = saturating_mul(job_.request.limits.max_pixels, memory_bytes_per_pixel),
      .max_input_bytes = job_.working_bytes()};
  ExecutionBudget budget(limits, TRY(job_.deadline.check_cancel_and_deadline()), job_.request.cancel_flag);
  TRY(budget.charge_command());

  const std::string number = std::to_string(page);
  // The same number as first and last page limits the run to that page.
  std::vector<std::string> arguments = {
      "-f", number, "-l", number, "-singlefile", "-r", std::to_string(scale.dpi)};
  if (scale.fit.fits_any()) {
    arguments.insert(arguments.end(), {"-scale-to-x", std::to_string(scale.fit.width), "-scale-to-y",
                                       std::to_string(scale.fit.height)});
  }
  arguments.insert(arguments.end(), {"-png", input_path, output_root});
  const commands::CommandOutput output = run_render_command(arguments, *file_system_, budget, session_);
  // An exceeded limit is reported as itself, ahead of the general rendering failure that it may
  // also have caused.
  if (const std::optional<Error> limit = budget.recorded_limit_error()) return fail(*limit);
  // Both streams are charged before the status is looked at, so a failed command's output counts
  // too.
  TRY(budget.charge_output_bytes(output.standard_output.size()));
  TRY(budget.charge_output_bytes(output.error_output.size()));
  if (output.status != commands::ExitStatus::success)
    return fail("PDF page {} rendering failed: {}", page, output.error_output);
  return {};
}

}  // namespace vexa::ocr
