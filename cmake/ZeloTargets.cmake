# Helpers shared by every area of the build.

# Our own code builds with every warning shown. The project's CI and
# scripts/build.sh also make them errors; someone building a release with
# another compiler is not stopped by a warning it brings.
option(ZELO_WARNINGS_AS_ERRORS "Treat compiler warnings in the project's own code as errors" OFF)

function(zelo_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZELO_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12's optimiser reports overlapping copies inside std::string
    # concatenation that cannot happen (GCC bug 105329); it stays a warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-error=restrict)
    endif()
  endif()
endfunction()

# A GoogleTest suite made of every .cpp file in the calling folder, linked
# against the given libraries and registered with CTest test by test. A
# *_gtk_test.cpp file is a program on the real GTK shell of its own
# (zelo_gtk_test in tests/) and no part of the suite.
function(zelo_test_suite name)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_gtk_test\\.cpp$")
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
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support)
  target_link_libraries(${name} PRIVATE zelo_core benchmark::benchmark benchmark::benchmark_main)
endfunction()
