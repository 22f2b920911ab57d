include(GoogleTest)

# Our own code builds with warnings as errors.
function(quill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The same set as g++ 12's -Wall: some derived classes hide a base's overloads on purpose
    # (CIPCalibrationObject::compute).
    target_compile_options(${target} PRIVATE -Wno-overloaded-virtual)
  endif()
endfunction()

# Tests run under a fontconfig set-up that names no font directory: text is drawn only with the
# faces the program ships and registers itself, whatever fonts the machine has.
set(QUILL_TEST_FONTCONFIG_DIR ${PROJECT_BINARY_DIR}/test-fontconfig)
set(FONTCONFIG_CACHE_DIR ${QUILL_TEST_FONTCONFIG_DIR}/cache)
set(QUILL_TEST_FONTCONFIG_FILE ${QUILL_TEST_FONTCONFIG_DIR}/fonts.conf)
configure_file(${PROJECT_SOURCE_DIR}/resources/fonts/fonts.conf.in ${QUILL_TEST_FONTCONFIG_FILE} @ONLY)

# quill_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, each case its own ctest entry.
function(quill_test name)
  cmake_parse_arguments(QT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quill_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # One variable each: the discovered tests' properties do not keep a list's separators.
    PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "FONTCONFIG_FILE=set:${QUILL_TEST_FONTCONFIG_FILE}")
endfunction()

# quill_benchmark(<name> SOURCES ... LIBS ...): a Google Benchmark executable (not run by ctest).
function(quill_benchmark name)
  if(NOT QUILL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(QB "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QB_SOURCES})
  target_link_libraries(${name} PRIVATE ${QB_LIBS} benchmark::benchmark)
  quill_warnings(${name})
endfunction()

# quill_fuzz(<name> SOURCES ... LIBS ... SEEDS <dir> [RUNS <n>]): a fuzz target, a function
# LLVMFuzzerTestOneInput over (bytes, size). With QUILL_FUZZ (clang) it is a libFuzzer binary;
# otherwise it links our own driver and ctest runs it over the seeds plus <n> fixed mutations.
function(quill_fuzz name)
  cmake_parse_arguments(QF "" "SEEDS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT QF_RUNS)
    set(QF_RUNS 2000)
  endif()
  add_executable(${name} ${QF_SOURCES})
  target_link_libraries(${name} PRIVATE ${QF_LIBS})
  quill_warnings(${name})
  if(QUILL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE fuzzdriver)
    add_test(NAME ${name} COMMAND ${name} --runs ${QF_RUNS} ${QF_SEEDS}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()
