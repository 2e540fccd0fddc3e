/*
 * Builds the device directory as ordinary tree nodes and answers reads and writes for the devices
 * in it. The nodes are linked straight into their parent's children and marked as part of the
 * device namespace, the mark that other operations test before they change a name. Reading and
 * writing depend on the device type alone, so a caller can copy the type out of a node and go on
 * without it.
 */
#include "vfs/memory/devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace vexa::vfs {
namespace {

// That is 65536 bytes. It bounds the buffer allocated for one read, however large the requested
// size.
constexpr std::uint64_t max_device_read = std::uint64_t{64} << 10;

// Names and types are kept apart because two names share the type Random, and so the same source.
struct DeviceName {
  std::string_view name;
  DeviceType type;
};

// In the order of their identities, which follow that of the directory.
constexpr std::array<DeviceName, 5> device_names = {{
    {"null", DeviceType::Null},
    {"random", DeviceType::Random},
    {"urandom", DeviceType::Random},
    {"zero", DeviceType::Zero},
    {"full", DeviceType::Full},
}};

// Sets the fields before the pointer is moved into the binding. `emplace` leaves an existing child
// of that name in place.
void add_device_entry(Directory& parent, std::string_view name, std::shared_ptr<Node> node,
                      NodeIdentity identity, std::uint32_t mode) {
  node->identity = identity;
  node->mode = mode;
  node->names = 1;
  node->in_device_namespace = true;
  parent.children.emplace(name, Binding{.node = std::move(node)});
}

Failure entropy_failure(std::string_view reason) { return fail("EIO: host entropy source: {}", reason); }
Failure entropy_failure(int error) { return entropy_failure(std::generic_category().message(error)); }

// One `read` may deliver less than asked, so the view shrinks by each count: after 256 of 4096
// bytes, 3840 remain. An interrupted call is repeated, while an early end of input is an error, as
// the rest would not be random.
Status read_fully(int descriptor, MutableByteView buffer) {
  while (!buffer.empty()) {
    const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
    if (count > 0) {
      buffer = buffer.subspan(static_cast<std::size_t>(count));
    } else if (count == 0) {
      return entropy_failure("failed to fill whole buffer");
    } else if (errno != EINTR) {
      return entropy_failure(errno);
    }
  }
  return {};
}

Status fill_with_entropy(MutableByteView buffer) {
  const int descriptor = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return entropy_failure(errno);
  Status filled = read_fully(descriptor, buffer);
  // A failed close is reported only if the filling succeeded, so that it does not hide the earlier
  // error.
  if (::close(descriptor) != 0 && filled) return entropy_failure(errno);
  return filled;
}

}  // namespace

// The directory takes number 1 and the devices follow in table order: null 2, random 3, urandom 4,
// zero 5, full 6. Reordering the table changes these identities.
void add_device_directory(Directory& root, std::uint64_t device_storage_id) {
  const auto directory = std::make_shared<Directory>();
  directory->parent = &root;
  directory->name = "dev";
  std::uint64_t number = 1;
  add_device_entry(root, directory->name, directory, {device_storage_id, number},
                   mode_bits::directory | 0755);
  for (const auto& [name, type] : device_names) {
    add_device_entry(*directory, name, std::make_shared<Device>(type), {device_storage_id, ++number},
                     mode_bits::character_device | 0666);
  }
}

// Null gives no bytes, which reads as end of file. Zero returns the buffer as constructed, and
// Random overwrites it. Asking for 100000 bytes yields 65536.
Result<Bytes> read_device(DeviceType type, std::uint64_t size) {
  if (type == DeviceType::Null) return Bytes();
  if (type == DeviceType::Full) return fail("ENOENT: device has no read source");
  Bytes bytes(std::min(size, max_device_read));
  if (type == DeviceType::Random) TRY(fill_with_entropy(bytes));
  return bytes;
}

Status write_device(DeviceType type) {
  if (type == DeviceType::Full) return fail("ENOSPC: device full");
  return {};
}

}  // namespace vexa::vfs
