# A benchmark program: prints figures, never part of the test run.
function(tolva_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  tolva_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# A libFuzzer target (clang only; scripts/fuzz builds them in a tree of their own).
function(tolva_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # scripts/fuzz builds only this target's closure, not every library of the tree.
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
macro(tolva_add_module_folders)
  file(GLOB _tolva_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_tolva_child ${_tolva_children})
    get_filename_component(_tolva_dir ${_tolva_child} DIRECTORY)
    add_subdirectory(${_tolva_dir})
  endforeach()
endmacro()
