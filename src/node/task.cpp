#include "node/task.h"

#include "node/errors.h"
#include "ocr/engine/engine.h"

namespace vexa::node {
namespace {

struct QueuedTask {
  std::unique_ptr<Task> task;
  std::exception_ptr failure;
  ocr::StoppedEngines stopped_engines;
  napi_deferred deferred = nullptr;
  napi_async_work work = nullptr;
};

void on_execute(napi_env, void* data) {
  auto& queued = *static_cast<QueuedTask*>(data);
  const ocr::KeepStoppedEngines keep(queued.stopped_engines);
  try {
    queued.task->execute();
  } catch (...) {
    queued.failure = std::current_exception();
  }
}

struct Freeing {
  ocr::StoppedEngines engines;
  napi_async_work work = nullptr;
};

// Frees on the worker pool what a stopped call kept, now that it has answered. Where that cannot be
// queued, as while the environment is torn down, they are freed here.
void free_on_worker(napi_env env, ocr::StoppedEngines engines) {
  if (engines.empty()) return;
  auto freeing = std::make_unique<Freeing>(std::move(engines));
  napi_value name = nullptr;
  if (napi_create_string_utf8(env, "vexa-ocr", NAPI_AUTO_LENGTH, &name) != napi_ok ||
      napi_create_async_work(
          env, nullptr, name, [](napi_env, void* data) { static_cast<Freeing*>(data)->engines = {}; },
          [](napi_env env, napi_status, void* data) {
            const std::unique_ptr<Freeing> done(static_cast<Freeing*>(data));
            napi_delete_async_work(env, done->work);
          },
          freeing.get(), &freeing->work) != napi_ok) {
    return;
  }
  if (napi_queue_async_work(env, freeing->work) != napi_ok) {
    napi_delete_async_work(env, freeing->work);
    return;
  }
  std::ignore = freeing.release();
}

void settle(napi_env env, napi_status status, QueuedTask& queued) {
  const bool was_cancelled = status == napi_cancelled;
  napi_value result = nullptr;
  try {
    check(status, was_cancelled ? "AbortError" : "");
    if (queued.failure) std::rethrow_exception(queued.failure);
    result = queued.task->complete(env);
  } catch (...) {
    check(napi_reject_deferred(env, queued.deferred, to_js_error(env, std::current_exception())),
          was_cancelled ? "Reject AbortError failed" : "Reject promise failed");
    return;
  }
  check(napi_resolve_deferred(env, queued.deferred, result), "Resolve promise failed");
}

// While a worker thread is torn down, settling fails and so does throwing: all that happens is the freeing.
void on_complete(napi_env env, napi_status status, void* data) {
  const std::unique_ptr<QueuedTask> queued(static_cast<QueuedTask*>(data));
  const napi_status deleted = napi_delete_async_work(env, queued->work);
  guard(env, [&]() -> napi_value {
    settle(env, status, *queued);
    check(deleted, "Delete async work failed");
    return nullptr;
  });
  free_on_worker(env, std::move(queued->stopped_engines));
}

}  // namespace

napi_value queue_task(napi_env env, std::unique_ptr<Task> task) {
  constexpr std::string_view failure = "Failed to queue async work";
  auto queued = std::make_unique<QueuedTask>();
  queued->task = std::move(task);
  napi_value promise = nullptr;
  napi_value name = nullptr;
  check(napi_create_promise(env, &queued->deferred, &promise), failure);
  check(napi_create_string_utf8(env, "vexa-ocr", NAPI_AUTO_LENGTH, &name), failure);
  check(napi_create_async_work(env, nullptr, name, on_execute, on_complete, queued.get(), &queued->work),
        failure);
  const napi_status status = napi_queue_async_work(env, queued->work);
  if (status != napi_ok) napi_delete_async_work(env, queued->work);
  check(status, failure);
  std::ignore = queued.release();
  return promise;
}

}  // namespace vexa::node
