/*
 * Passes the limits of one command run to the PDF reader and turns the outcome into a
 * CommandOutput. While reading, the callback from reader_context may note a missing checksum;
 * warning, check_output_room and finish_command_output then take that note into account. The
 * result should therefore be put together after the reading is done.
 */
#include "commands/command_context.h"

#include "vfs/escaped_bytes.h"

namespace vexa::commands {
namespace {

constexpr std::string_view missing_checksum_warning =
    "Syntax Warning: Recovered complete Flate stream with missing zlib checksum\n";
constexpr std::string_view output_limit_exceeded = "PDF output byte limit exceeded";

// Saturates, so it is 0 once the limit is reached or passed.
std::uint64_t output_room(const ExecutionBudget& budget) {
  return saturating_sub(budget.limits().max_output_bytes, budget.output_bytes());
}

}  // namespace

pdf::ReaderContext CommandContext::reader_context() {
  return {.limits = {.parser_steps = budget_.limits().max_parser_steps,
                     .decoded_bytes = budget_.limits().max_memory_bytes,
                     .pool = pool_,
                     .stop = budget_.stop_test()},
          .accept_missing_checksum = [this] { return accept_missing_checksum(); }};
}

// A stream is accepted only if the warning about it can be given.
Status CommandContext::accept_missing_checksum() {
  TRY(budget_.check_budget());
  // A quiet run prints no warning and so needs no room for it.
  if (!quiet_ && output_room(budget_) < missing_checksum_warning.size()) return fail(output_limit_exceeded);
  checksum_missing_ = true;
  return {};
}

std::string_view CommandContext::warning() const {
  return checksum_missing_ && !quiet_ ? missing_checksum_warning : "";
}

Status CommandContext::check_output_room(std::uint64_t bytes) const {
  // A plain sum could wrap for a huge count and seem to fit.
  if (saturating_add(bytes, warning().size()) > output_room(budget_)) return fail(output_limit_exceeded);
  return {};
}

CommandOutput CommandContext::report(std::string_view message, ExitStatus status) const {
  return error_output(quiet_ ? "" : fmt::format("{}\n", message), status);
}

CommandOutput CommandContext::finish_command_output(ByteView standard_output) const {
  // Each failure here drops the standard output, so a result is either complete or an error.
  if (const Status live = budget_.check_budget(); !live) return command_error_result(live.error().message);
  if (pool_exhausted()) return command_error_result(working_memory_exceeded);
  if (!check_output_room(standard_output.size())) return report(output_limit_exceeded);
  return {.standard_output = vfs::encode_escaped_bytes(as_text(standard_output)),
          .error_output = std::string(warning())};
}

CommandOutput CommandContext::command_error_result(std::string_view message) const {
  // The memory limit is recorded before the budget is checked, so that the check below runs with
  // it already noted.
  if (pool_exhausted() || message == pdf::decoded_bytes_exceeded || message == working_memory_exceeded) {
    budget_.record_limit_error("maxMemoryBytes", budget_.limits().max_memory_bytes);
  }
  const Status live = budget_.check_budget();
  return report(live ? message : live.error().message);
}

}  // namespace vexa::commands
