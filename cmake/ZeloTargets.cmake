# Helpers shared by every area of the build.

# Our own code builds with every warning as an error.
function(zelo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A GoogleTest suite made of every .cpp file in the calling folder, linked
# against the given libraries and registered with CTest test by test.
function(zelo_test_suite name)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  zelo_strict_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ZELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# A Google Benchmark program made of the given sources.
function(zelo_benchmark name)
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARGN})
  zelo_strict_warnings(${name})
  target_link_libraries(${name} PRIVATE zelo_core benchmark::benchmark benchmark::benchmark_main)
endfunction()
