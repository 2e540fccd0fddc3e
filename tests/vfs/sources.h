/*
 * Feeds fixed chunks to code that reads a content source, and lets a test step in or return a
 * failure once the chunks are used up and again when the source is finished.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "vfs/publication.h"

namespace vexa::vfs {

// Delivers the given chunks. The two callbacks run before the end is reported, and as `finish`.
class ScriptedSource : public ContentSource {
 public:
  using Step = std::function<Status(CancellationToken& interrupt)>;

  ScriptedSource(std::deque<std::string> chunks, Step before_end, Step on_finish)
      : chunks_(std::move(chunks)), before_end_(std::move(before_end)), on_finish_(std::move(on_finish)) {}

  Result<std::optional<Bytes>> next_chunk(CancellationToken& interrupt) override {
    if (chunks_.empty()) {
      // A failed step is returned in place of the end. The step runs again on each further call,
      // since the queue stays empty.
      if (before_end_) TRY(before_end_(interrupt));
      return std::optional<Bytes>();
    }
    // The chunk is converted before the pop, which destroys the string that front refers to.
    std::optional chunk = to_bytes(chunks_.front());
    chunks_.pop_front();
    return chunk;
  }

  Status finish(CancellationToken& interrupt) override {
    return on_finish_ ? on_finish_(interrupt) : Status();
  }

 private:
  std::deque<std::string> chunks_;
  Step before_end_;
  Step on_finish_;
};

inline std::unique_ptr<ContentSource> source_of(std::initializer_list<std::string> chunks,
                                                ScriptedSource::Step before_end = {},
                                                ScriptedSource::Step on_finish = {}) {
  return std::make_unique<ScriptedSource>(chunks, std::move(before_end), std::move(on_finish));
}

}  // namespace vexa::vfs
