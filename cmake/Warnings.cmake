# zandrel_warnings: the compiler warnings every target of the project builds
# with (each library, program, test, benchmark and fuzz target links it
# PRIVATE, so nothing outside the project inherits them). The set is what the
# code is clean under with g++ 12, in the optimised, sanitizer and Debug
# builds. Some are g++'s alone: -Wshadow=compatible-local (a local hiding
# another of its type; the whole of -Wshadow also flags the parameter name
# gtest's examples give the test-name lambdas of INSTANTIATE_TEST_SUITE_P),
# -Wconversion (clang's takes in -Wsign-conversion, which the tree is not
# clean under) and -Wzero-as-null-pointer-constant (clang's flags defaulted
# comparison operators). ZANDREL_WERROR turns every warning into an error (CI
# builds with it).
option(ZANDREL_WERROR "Treat compiler warnings as errors" OFF)

add_library(zandrel_warnings INTERFACE)
target_compile_options(zandrel_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wold-style-cast -Wcast-qual -Wcast-align
  -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override
  -Wmissing-declarations -Wextra-semi
  -Wformat=2 -Wimplicit-fallthrough
  "$<$<CXX_COMPILER_ID:GNU>:-Wshadow=compatible-local;-Wconversion;-Wzero-as-null-pointer-constant;-Wduplicated-cond;-Wlogical-op>"
  $<$<BOOL:${ZANDREL_WERROR}>:-Werror>)
