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

// A call that the pool takes up before the freeing queued for an earlier stopped call frees a set itself.
// So each set waits for no more than the next start of work on the pool, however many calls are queued
// ahead of its freeing, and about as few engines are alive at once as when a call freed its own before it
// answered.
void on_execute(napi_env, void* data) {
  ocr::free_waiting_engines();
  auto& queued = *static_cast<QueuedTask*>(data);
  const ocr::KeepStoppedEngines keep(queued.stopped_engines);
  try {
    queued.task->execute();
  } catch (...) {
    queued.failure = std::current_exception();
  }
}

// Frees on the worker pool what a stopped call kept, now that it has answered: a freeing queued behind
// other calls may find it freed already. Where the freeing cannot be queued, as while the environment is
// torn down, a set is freed here.
void free_on_worker(napi_env env, ocr::StoppedEngines engines) {
  if (engines.empty()) return;
  ocr::wait_to_be_freed(std::move(engines));
  try {
    auto work = std::make_unique<napi_async_work>();
    napi_value name = nullptr;
    if (napi_create_string_utf8(env, "vexa-ocr", NAPI_AUTO_LENGTH, &name) == napi_ok &&
        napi_create_async_work(
            env, nullptr, name, [](napi_env, void*) { ocr::free_waiting_engines(); },
            [](napi_env env, napi_status status, void* data) {
              const std::unique_ptr<napi_async_work> done(static_cast<napi_async_work*>(data));
              if (status == napi_cancelled) ocr::free_waiting_engines();
              napi_delete_async_work(env, *done);
            },
            work.get(), work.get()) == napi_ok) {
      if (napi_queue_async_work(env, *work) == napi_ok) {
        std::ignore = work.release();
        return;
      }
      napi_delete_async_work(env, *work);
    }
  } catch (...) {  // Out of memory.
  }
  ocr::free_waiting_engines();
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
