# One static library for each folder of src/, and one test executable for each folder of tests/.
# src/pdf/reader becomes `vexa_pdf_reader`; tests/pdf/reader becomes `test_pdf_reader`, labelled `pdf/reader`.

# Adds those of the folders that have something to build below `root`.
function(vexa_add_folders root)
  foreach(folder IN LISTS ARGN)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${root}/${folder}/CMakeLists.txt")
      add_subdirectory("${root}/${folder}")
    endif()
  endforeach()
endfunction()

# Sets `folder`, `name` and `sources` for the current directory, which lies below `root`.
macro(vexa_describe_folder root)
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/${root}" "${CMAKE_CURRENT_SOURCE_DIR}")
  string(REPLACE "/" "_" name "${folder}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp *.h)
endmacro()

# vexa_library([PUBLIC libraries...] [PRIVATE libraries...])
function(vexa_library)
  cmake_parse_arguments(arg "" "" "PUBLIC;PRIVATE" ${ARGN})
  vexa_describe_folder(src)
  add_library(vexa_${name} STATIC ${sources})
  set_target_properties(vexa_${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(vexa_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(vexa_${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# vexa_embed(source MACRO file)
# Defines MACRO as the quoted path of `file` while `source` is compiled, for VEXA_EMBED of base/embed.h.
function(vexa_embed source macro file)
  file(SHA256 "${file}" digest) # The assembler reads the file, so a compiler cache would not notice a change.
  set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_DEFINITIONS "${macro}=\"${file}\"")
  set_property(SOURCE "${source}" APPEND PROPERTY COMPILE_OPTIONS "-frandom-seed=${digest}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
endfunction()

# vexa_test([further libraries...])
function(vexa_test)
  vexa_describe_folder(tests)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE vexa_${name} vexa_test_support GTest::gmock_main ${ARGN})
  add_test(NAME ${folder} COMMAND test_${name} --gtest_brief=1)
  set_tests_properties(${folder} PROPERTIES LABELS ${folder} TIMEOUT 900)
endfunction()
