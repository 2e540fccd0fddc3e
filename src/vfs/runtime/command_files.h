// Files as a command uses them: under its ExecutionBudget, and by paths that are text with raw-byte code
// points. Each call checks the budget, charges one file-system operation and bounds the path before it does
// anything.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "budget/execution_budget.h"
#include "vfs/file_system.h"
#include "vfs/runtime/path_expansion.h"

namespace vexa::vfs {

// The attributes of what an existing path names, with links followed.
Result<NodeAttributes> prepare_output_path(FileSystem& file_system, ExecutionBudget& budget,
                                           std::string_view path);

// The whole file. One that is larger than max_input_bytes is recorded in the budget as a limit error.
Result<Bytes> read_input_limited(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                                 FinalLink final_link);

// Whether read_input_limited would give exactly `expected`, found out without holding the file a second time.
Result<bool> input_equals(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                          FinalLink final_link, ByteView expected);

// Creates or replaces a file. The bytes are charged to max_output_bytes before it is touched.
Status write_output_limited(FileSystem& file_system, ExecutionBudget& budget, std::string_view path,
                            ByteView data);

}  // namespace vexa::vfs
