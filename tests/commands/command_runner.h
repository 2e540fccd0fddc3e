/*
 * Runs the render command in memory, with no real files. document_with_pages builds an input, and
 * CommandRunner stores it as /in.pdf, runs command lines on it and shows what was written. The
 * file system and the session live as long as the runner, so a later run meets the files and the
 * kept document of earlier ones. The budget is made anew for each run.
 */
#pragma once

#include "base/text.h"
#include "commands/render_command.h"
#include "support/pdf_builder.h"
#include "support/results.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"

namespace vexa::test {

// A document with one page of 10 by 20 points for each content.
inline PdfBuilder document_with_pages(const std::vector<std::string>& contents) {
  PdfBuilder builder;
  std::string kids;
  std::uint64_t number = 10;
  for (const std::string& content : contents) {
    // Each page takes two numbers, itself and then its content: 10 and 11, then 12 and 13. The
    // pages have no size of their own and inherit the MediaBox from object 2.
    kids += fmt::format("{} 0 R ", number);
    builder.object(number, fmt::format("<< /Type /Page /Parent 2 0 R /Contents {} 0 R >>", number + 1));
    builder.stream(number + 1, "", content);
    number += 2;
  }
  return builder.object(
      2, fmt::format("<< /Type /Pages /Kids [{}] /Count {} /MediaBox [0 0 10 20] >>", kids, contents.size()));
}

// A file system that holds /in.pdf, and runs the render command on it.
class CommandRunner {
 public:
  explicit CommandRunner(ByteView input) : first_input_(to_bytes(input)) { put(input); }

  // May be called again between runs to replace the input; first_input_ keeps the bytes given to
  // the constructor.
  void put(ByteView input) { must(vfs::write_file_blocking(*file_system_, "/in.pdf", input)); }

  commands::CommandOutput run(std::string_view command_line) {
    // Words are split at white space alone, so an argument cannot contain a space.
    const std::vector<std::string_view> words = split_white_space(command_line);
    // Takes `limits` and `timeout_ms` as they are now, so a test must set them before the call.
    ExecutionBudget& budget = budget_.emplace(limits, timeout_ms);
    auto output = commands::run_render_command(std::vector<std::string>(words.begin(), words.end()),
                                               *file_system_, budget, session_);
    // Empty if the run recorded no limit error.
    limit_error = budget.recorded_limit_error().value_or(Error{}).message;
    return output;
  }

  // Of the last run's working memory, once the document that it kept is dropped.
  std::uint64_t memory_left_charged() {
    // The next run starts without a kept document. A run must have come first, as there is no
    // budget before it.
    session_.last_input.reset();
    return budget_->working_memory_usage();
  }

  std::string read(std::string_view path) {
    return std::string(as_text(must(vfs::read_file_blocking(*file_system_, path))));
  }

  // The names of the files that the command wrote.
  std::vector<std::string> outputs() {
    const vfs::InodeRef root = file_system_->root_inode();
    const vfs::HandleRef handle = must(file_system_->opendir(root, {}));
    std::vector<std::string> names;
    // Lists up to 1000 entries of the root only, in the file system's own order.
    for (const auto& entry : must(file_system_->readdir(root, handle, 0, 1000, {})).entries) {
      if (entry.kind == vfs::NodeKind::File && entry.name != "in.pdf") names.push_back(entry.name);
    }
    must(file_system_->releasedir(root, handle));
    return names;
  }

  ShellLimits limits;
  std::uint32_t timeout_ms = 600'000;
  std::string limit_error;

 private:
  std::shared_ptr<vfs::MemoryFileSystem> file_system_ =
      vfs::mount_memory_file_system(must(vfs::new_memory_file_system({})));
  std::optional<ExecutionBudget> budget_;
  // Must stay above session_, whose initializer reads it.
  Bytes first_input_;
  commands::RenderSession session_{.expected_input = first_input_};
};

}  // namespace vexa::test
