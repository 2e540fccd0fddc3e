# The target `tesseract`: the engine and its image library, as tools/engine/build.sh makes them.

include_guard(GLOBAL)

set(VEXA_ENGINE_ARCHIVES "$ENV{VEXA_ENGINE_ARCHIVES}" CACHE PATH
    "Folder that holds the engine's source archives; when empty, they come from the machine's Debian mirror")

block()
  set(folder "${PROJECT_BINARY_DIR}/engine")
  set(script "${PROJECT_SOURCE_DIR}/tools/engine/build.sh")
  file(GLOB patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/engine/patches/*.patch")
  file(MAKE_DIRECTORY "${folder}/include")

  add_custom_command(OUTPUT "${folder}/libengine.a"
    COMMAND "${script}" "${folder}" ${VEXA_ENGINE_ARCHIVES}
    DEPENDS "${script}" ${patches}
    COMMENT "Providing the OCR engine (the first time on a machine takes a few minutes)"
    USES_TERMINAL VERBATIM)
  add_custom_target(tesseract_build DEPENDS "${folder}/libengine.a")

  add_library(tesseract STATIC IMPORTED GLOBAL)
  set_target_properties(tesseract PROPERTIES IMPORTED_LOCATION "${folder}/libengine.a")
  target_include_directories(tesseract INTERFACE "${folder}/include")
  add_dependencies(tesseract tesseract_build)
endblock()
