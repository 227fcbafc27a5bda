# Every target of ours builds warning-free with these.
function(tolva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every file is an included one, so GCC takes each file's own anonymous types for
    # a header's.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

set(TOLVA_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <optional>
  <functional>)

# An object library that only carries a shared precompiled header image. Its users take it with
# REUSE_FROM and must be built with its code-generation flags, or the compiler refuses the image.
function(_tolva_pch_image name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;OPTIONS;DEFINITIONS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Carries a shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  tolva_warnings(${name})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS} -fPIC)
  target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Built with the suites' own code-generation flags.
function(tolva_test_pch_target)
  if(NOT TARGET TolvaTestPch)
    _tolva_pch_image(TolvaTestPch HEADERS ${TOLVA_TEST_PCH_HEADERS} LIBS GTest::gtest GTest::gmock
      OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1 -g1>)
  endif()
endfunction()

# A test executable per module: links GoogleTest and registers every case with CTest.
function(tolva_add_test_suite name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS;PROPERTIES;PCH" ${ARGN})
  if(ARG_QT_MAIN)
    # Widget tests need a QApplication before the first test runs.
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  tolva_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # Test files are small and all pull in GoogleTest and the module's big headers: parsing those
  # once per suite instead of once per file is most of a clean build's time.
  # Test code needs no deep optimisation or full debug info (line tables suffice for failures);
  # they cost more than half of a test file's compile time.
  target_compile_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1 -g1>)
  # Qt asks for -fPIC; every suite takes it so one header image serves them all.
  target_compile_options(${name} PRIVATE -fPIC)
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${TOLVA_TEST_PCH_HEADERS} ${ARG_PCH})
  else()
    # One shared header image instead of one per suite: each is over 100 MB on disk.
    tolva_test_pch_target()
    target_precompile_headers(${name} REUSE_FROM TolvaTestPch)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${ARG_PROPERTIES})
endfunction()

# Library and bench code parses the same standard and QtCore headers in nearly every file: one
# shared precompiled image of them takes about half of each file's compile time off a clean build.
# GCC only: clang refuses an image whose command-line macros differ, and the modules' Qt macros do.
set(TOLVA_LIB_PCH_HEADERS <QString> <QStringList> <QJsonObject> <QJsonArray> <QJsonValue>
  <QObject> <QHash> <expected> <optional> <vector> <string> <memory> <functional> <variant>
  <algorithm>)

# Whether a target or anything it links has the named trait: "qt" for Qt itself (the engine's
# core has no Qt, and keeps it so), "nokeywords" for QT_NO_KEYWORDS among the compile definitions
# it passes on (an image made without it is refused, and the other way round).
function(_tolva_reaches target trait out)
  get_property(known GLOBAL PROPERTY _tolva_${trait}_${target} SET)
  if(known)
    get_property(result GLOBAL PROPERTY _tolva_${trait}_${target})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _tolva_${trait}_${target} FALSE)
  set(result FALSE)
  get_target_property(type ${target} TYPE)
  set(libs)
  set(definitions)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  endif()
  get_target_property(interface_libs ${target} INTERFACE_LINK_LIBRARIES)
  get_target_property(interface_definitions ${target} INTERFACE_COMPILE_DEFINITIONS)
  if(trait STREQUAL "nokeywords" AND ("QT_NO_KEYWORDS" IN_LIST definitions OR "QT_NO_KEYWORDS" IN_LIST interface_definitions))
    set(result TRUE)
  endif()
  foreach(lib IN LISTS libs interface_libs)
    if(result)
      break()
    endif()
    if(trait STREQUAL "qt" AND lib MATCHES "^Qt6::")
      set(result TRUE)
    elseif(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported)
        _tolva_reaches(${lib} ${trait} result)
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY _tolva_${trait}_${target} ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_tolva_directory_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _tolva_directory_targets(${child} child_targets)
    list(APPEND targets ${child_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()


# Gives every C++ library and program under the named folders that uses Qt a shared image: one
# for code with Qt's keywords, one for code without them.
function(tolva_shared_pch)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  foreach(dir IN LISTS ARGN)
    _tolva_directory_targets(${dir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
      get_target_property(own_pch ${target} PRECOMPILE_HEADERS)
      get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
      if(NOT sources OR own_pch OR reused)
        continue()
      endif()
      _tolva_reaches(${target} qt linked)
      if(NOT linked)
        continue()
      endif()
      _tolva_reaches(${target} nokeywords nokeywords)
      set(image TolvaLibPch)
      if(nokeywords)
        set(image TolvaLibPchNoKeywords)
      endif()
      if(NOT TARGET ${image})
        set(definitions)
        if(nokeywords)
          set(definitions QT_NO_KEYWORDS)
        endif()
        _tolva_pch_image(${image} HEADERS ${TOLVA_LIB_PCH_HEADERS} LIBS Qt6::Core DEFINITIONS ${definitions})
      endif()
      # Same code-generation flags as the image, or the compiler would refuse it.
      target_compile_options(${target} PRIVATE -fPIC)
      target_precompile_headers(${target} REUSE_FROM ${image})
    endforeach()
  endforeach()
endfunction()
