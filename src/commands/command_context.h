#pragma once

#include <string_view>

#include "budget/execution_budget.h"
#include "commands/command_output.h"
#include "pdf/reader/document.h"

namespace vexa::commands {

// What one command run shares with the PDF reader, and how its result is put together.
class CommandContext {
 public:
  CommandContext(ExecutionBudget& budget, bool quiet)
      : budget_(budget), pool_(budget.new_working_memory_pool()), quiet_(quiet) {}
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;

  ExecutionBudget& budget() const { return budget_; }
  bool pool_exhausted() const { return pool_->exhausted(); }

  // Refers to this context.
  pdf::ReaderContext reader_context();

  // The line about a missing zlib checksum, if one is due; else empty.
  std::string_view warning() const;

  // Fails unless this many bytes, and the warning, fit into what the budget has left for output.
  Status check_output_room(std::uint64_t bytes) const;

  // A failure whose message, given without its line end, the quiet flag suppresses.
  CommandOutput report(std::string_view message, ExitStatus status = ExitStatus::failure) const;

  // The result of a command that has done its work, unless the budget says otherwise.
  CommandOutput finish_command_output(ByteView standard_output) const;

  // A failure, in which a limit, a cancel or the deadline takes the place of the message.
  CommandOutput command_error_result(std::string_view message) const;

 private:
  Status accept_missing_checksum();

  ExecutionBudget& budget_;
  PoolRef pool_;
  bool quiet_;
  bool checksum_missing_ = false;
};

}  // namespace vexa::commands
