# zandrel_library(<name> [RECURSE] DEPS <targets...>)
# One static library from every .cpp/.h of the calling folder, and with
# RECURSE of its subfolders too (a folder whose subfolders group its units by
# responsibility without being layers of their own). A folder that has no
# sources yet becomes an interface library with the same dependencies.
# Every target made here builds with the project's warnings (zandrel_warnings).
function(zandrel_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS" ${ARGN})
  set(glob GLOB)
  if(ARG_RECURSE)
    set(glob GLOB_RECURSE)
  endif()
  file(${glob} sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    file(${glob} headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_link_libraries(${name} PRIVATE zandrel_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zandrel_tests(DEPS <targets...>)
# Every *Test.cpp of the calling folder becomes one GoogleTest program (one
# program per unit) with a main that creates an offscreen QApplication; the
# folder's *Fixture.cpp are a library its tests link.
function(zandrel_tests)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB fixtures CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Fixture.cpp)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(common ${ARG_DEPS} test_support GTest::gtest GTest::gmock Qt6::Test)
  if(fixtures)
    # The folder's fixtures, compiled once for all its tests.
    add_library(${prefix}_fixtures STATIC ${fixtures})
    target_link_libraries(${prefix}_fixtures PUBLIC ${common} PRIVATE zandrel_warnings)
    set(common ${prefix}_fixtures)
  endif()
  foreach(test ${tests})
    get_filename_component(base ${test} NAME_WE)
    set(target "${prefix}_${base}")
    add_executable(${target} ${test})
    target_link_libraries(${target} PRIVATE ${common} zandrel_warnings)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;${ZANDREL_TSAN_ENVIRONMENT}"
      TIMEOUT 300)
  endforeach()
endfunction()

# zandrel_benchmarks(DEPS <targets...>)
# Every *Bench.cpp of the calling folder becomes one Google Benchmark program.
function(zandrel_benchmarks)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Bench.cpp)
  foreach(bench ${benches})
    get_filename_component(base ${bench} NAME_WE)
    add_executable(${base} ${bench})
    target_link_libraries(${base} PRIVATE ${ARG_DEPS} benchmark::benchmark zandrel_warnings)
  endforeach()
endfunction()
