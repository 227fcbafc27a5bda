# Every target of ours builds warning-free with these.
function(tolva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

set(TOLVA_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <memory> <optional>
  <functional>)

# Built with the suites' own code-generation flags, or the compiler would refuse the image.
function(tolva_test_pch_target)
  if(TARGET TolvaTestPch)
    return()
  endif()
  set(source ${PROJECT_BINARY_DIR}/TolvaTestPch.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Carries the test suites' shared precompiled header.\n")
  endif()
  add_library(TolvaTestPch OBJECT ${source})
  target_link_libraries(TolvaTestPch PRIVATE GTest::gtest GTest::gmock)
  tolva_warnings(TolvaTestPch)
  target_compile_options(TolvaTestPch PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1 -g1>)
  target_compile_options(TolvaTestPch PRIVATE -fPIC)
  target_precompile_headers(TolvaTestPch PRIVATE ${TOLVA_TEST_PCH_HEADERS})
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
