# Precompiled headers, in builds with tests: the standard and platform headers
# most files include, built once and reused by every library, and the same with
# GoogleTest for every test program. The other builds compile without them, so
# that they still show each file including what it uses.
option(QUARVEL_PCH "Precompile the common headers" ${QUARVEL_TESTS})
set(QUARVEL_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <string> <utility> <vector>
  [["plat/types.h"]] [["plat/gdi.h"]] [["plat/image.h"]] [["plat/window.h"]] [["plat/docview.h"]])
if(QUARVEL_PCH)
  file(WRITE ${PROJECT_BINARY_DIR}/quarvel_pch.cpp "")
  add_library(quarvel_pch OBJECT ${PROJECT_BINARY_DIR}/quarvel_pch.cpp)
  target_include_directories(quarvel_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
  target_precompile_headers(quarvel_pch PRIVATE ${QUARVEL_PCH_HEADERS})
  if(QUARVEL_TESTS)
    add_library(quarvel_test_pch OBJECT ${PROJECT_BINARY_DIR}/quarvel_pch.cpp)
    target_include_directories(quarvel_test_pch PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
    target_link_libraries(quarvel_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(quarvel_test_pch PRIVATE ${QUARVEL_PCH_HEADERS} <gtest/gtest.h>)
  endif()
endif()

# quarvel_use_pch(<targets>...): the targets compile with the common precompiled headers.
function(quarvel_use_pch)
  if(TARGET quarvel_pch)
    foreach(t ${ARGN})
      target_precompile_headers(${t} REUSE_FROM quarvel_pch)
    endforeach()
  endif()
endfunction()

# quarvel_library(<target> LABEL <label> [DEPS <targets>...] [TEST_DEPS <targets>...])
# One static library from the *.cpp files of the current folder; its tests/*_test.cpp
# make one test program whose tests CTest runs one by one under <label>.
function(quarvel_library target)
  cmake_parse_arguments(Q "" "LABEL" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A library whose first sources are still to come.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${srcs} "")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
  target_link_libraries(${target} PUBLIC ${Q_DEPS})
  quarvel_use_pch(${target})
  quarvel_tests(${Q_LABEL} ${CMAKE_CURRENT_SOURCE_DIR}/tests ${target} ${Q_TEST_DEPS})
endfunction()

# quarvel_tests(<label> <folder> <libraries>...): the folder's *_test.cpp linked
# into one program, <label>_tests; CTest lists each of its tests on its own.
function(quarvel_tests label dir)
  if(NOT QUARVEL_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  set(exe ${label}_tests)
  add_executable(${exe} ${tests})
  target_link_libraries(${exe} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
  target_compile_definitions(${exe} PRIVATE
    QUARVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUARVEL_TEST_DATA="${dir}/data"
    QUARVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(TARGET quarvel_test_pch)
    target_precompile_headers(${exe} REUSE_FROM quarvel_test_pch)
  endif()
  gtest_discover_tests(${exe}
    PROPERTIES LABELS ${label} TIMEOUT 600
    DISCOVERY_TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# quarvel_display_test(<name> <label> [COST <seconds>] <command>...): a test that
# needs an X display. It runs on an invisible Xvfb of its own, so that display
# tests run side by side with each other and with the rest. COST, about its
# seconds on two cores, lets CTest start the long ones first in a fresh build
# folder (later runs go by the times CTest measured). Its own alarm, set below
# this time-out, reports a hang before CTest would kill it.
function(quarvel_display_test name label)
  if(NOT QUARVEL_TESTS)
    return()
  endif()
  cmake_parse_arguments(Q "" "COST" "" ${ARGN})
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display --private ${Q_UNPARSED_ARGUMENTS})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 360)
  if(Q_COST)
    set_tests_properties(${name} PROPERTIES COST ${Q_COST})
  endif()
endfunction()

# quarvel_benchmark(<name> <source> <libraries>...)
function(quarvel_benchmark name src)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
endfunction()
