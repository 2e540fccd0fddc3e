// Writing a large file and reading it back, against plain copies of its bytes.
#include <cstdlib>

#include "support/ratio.h"
#include "vfs/memory/memory_file_system.h"
#include "vfs/runtime/input.h"
#include "vfs/runtime/output.h"

int main() {
  using namespace vexa;
  const Bytes data(std::size_t{64} << 20, 0x5A);
  bench::compare(
      {.work = "write and read back a 64 MiB file", .against = "one copy into fresh memory", .at_most = 4},
      [&] {
        const auto file_system = vfs::mount_memory_file_system(vfs::new_memory_file_system({}).value());
        if (!vfs::write_file_blocking(*file_system, "/file", data)) std::abort();
        return vfs::read_file_blocking(*file_system, "/file").value();
      },
      [&] { return to_bytes(data); });
}
