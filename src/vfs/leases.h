// A lease is a promise to undo something later. It closes once, even if closing fails, and then repeats its
// outcome. Those still open when their file system is destroyed are carried out then.
#pragma once

#include <span>
#include <string>

#include "base/result.h"
#include "vfs/preconditions.h"

namespace vexa::vfs {

// Owns a file or a directory tree that a command made.
class TreeCleanup {
 public:
  virtual ~TreeCleanup() = default;

  virtual std::string debug_text() const = 0;

  // Removes the output, but only if it is still exactly what the lease recorded.
  virtual Status cleanup(std::span<const Observation> observations, const OperationContext& context) = 0;

  // Keeps the output.
  virtual Status dismiss() = 0;
};

// Gives a directory its final mode, if it still has the mode and the ancestors that it was made with.
class ModeRestore {
 public:
  virtual ~ModeRestore() = default;

  virtual std::string debug_text() const = 0;
  virtual Status restore() = 0;
};

}  // namespace vexa::vfs
