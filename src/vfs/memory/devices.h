// The read-only directory /dev: null, zero, full, random and urandom.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/result.h"
#include "vfs/memory/node.h"

namespace vexa::vfs {

// It counts toward no limit. `device_storage_id` sets its identities apart from those of stored nodes.
void add_device_directory(Directory& root, std::uint64_t device_storage_id);

// May deliver fewer bytes than asked for. Needs no lock.
Result<Bytes> read_device(DeviceType type, std::uint64_t size);

// The bytes are discarded.
Status write_device(DeviceType type);

}  // namespace vexa::vfs
