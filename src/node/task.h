// Work on the host's worker pool, behind a promise.
#pragma once

#include <node_api.h>

#include <memory>

namespace vexa::node {

// Either method may throw, which rejects the promise.
class Task {
 public:
  virtual ~Task() = default;

  // On a worker thread. It touches no JavaScript value.
  virtual void execute() = 0;

  // On the JavaScript thread afterwards: what the promise resolves to.
  virtual napi_value complete(napi_env env) = 0;
};

// Returns the promise.
napi_value queue_task(napi_env env, std::unique_ptr<Task> task);

}  // namespace vexa::node
