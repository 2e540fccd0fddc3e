/*
 * Serves model bytes from memory to the engine's file reader: constructing a registry makes it the
 * thread's current one, and destroying it brings back the one before.
 */
#include "ocr/engine/model_registry.h"

#include <utility>

namespace vexa::ocr {
namespace {

thread_local const ModelRegistry* current_registry = nullptr;

}  // namespace

ModelRegistry::ModelRegistry(std::string prefix, std::vector<NamedModel> models)
    : prefix_(std::move(prefix)), models_(std::move(models)), outer_(std::exchange(current_registry, this)) {}

// Registries must therefore die in reverse order of construction, on the thread that made them.
ModelRegistry::~ModelRegistry() { current_registry = outer_; }

bool ModelRegistry::read_model_file(const char* file_name, std::vector<char>* contents) {
  if (current_registry == nullptr) return false;
  for (const NamedModel& model : current_registry->models_) {
    if (file_name == fmt::format("{}{}.traineddata", current_registry->prefix_, model.name)) {
      contents->assign(model.bytes.begin(), model.bytes.end());
      return true;
    }
  }
  return false;
}

}  // namespace vexa::ocr
