#pragma once

#include <string>
#include <vector>

#include "ocr/request/engine_request.h"

namespace vexa::ocr {

// The models that the engine may load on this thread for as long as the object lives. The engine's file
// reader is a plain function pointer with no context, hence the thread-local state behind this class.
class ModelRegistry {
 public:
  // The engine asks for `prefix` + name + ".traineddata".
  ModelRegistry(std::string prefix, std::vector<NamedModel> models);
  ModelRegistry(const ModelRegistry&) = delete;
  ModelRegistry& operator=(const ModelRegistry&) = delete;
  ~ModelRegistry();

  // The engine's file reader. It never looks at the disk.
  static bool read_model_file(const char* file_name, std::vector<char>* contents);

 private:
  std::string prefix_;
  std::vector<NamedModel> models_;
  const ModelRegistry* outer_;
};

}  // namespace vexa::ocr
