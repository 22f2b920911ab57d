include(GoogleTest)

# Our own code builds with warnings as errors.
function(quill_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# quill_test(<name> SOURCES ... LIBS ...): one GoogleTest executable, each case its own ctest entry.
function(quill_test name)
  cmake_parse_arguments(QT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quill_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 60 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
