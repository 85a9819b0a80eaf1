# Precompiled headers, in builds with tests: the standard and platform headers
# most files include, built once and reused by every library, and the same with
# GoogleTest for every test program. The other builds compile without them, so
# that they still show each file including what it uses.
option(QUARVEL_PCH "Precompile the common headers" ${QUARVEL_TESTS})
set(QUARVEL_PCH_HEADERS
  <algorithm> <cmath> <cstdint> <filesystem> <functional> <map> <memory> <string> <utility> <vector>
  [["plat/types.h"]] [["plat/gdi.h"]] [["plat/image.h"]] [["plat/window.h"]] [["plat/docview.h"]])
if(QUARVEL_PCH)
  # Written only when missing, so that a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/quarvel_pch.cpp CONTENT "")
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

# Unity build, in builds with tests: each library and test program compiles its
# files in batches, one translation unit per batch, so that the headers are
# parsed and their inline code generated once per batch instead of once per
# file. The release build compiles every file on its own and so still shows each
# file including what it uses. scripts/unity-groups makes the batches so that
# each file compiles there as it does alone: no two files of a batch bring one
# name from different places (names local to a file, aliases, what their headers
# declare), and a file with a using-directive or a #define at file level
# compiles alone. Should that reading of the sources miss a name, a function of
# one file could overload another's: scripts/check-unity, after each target's
# build, and -Werror=unused-function refuse that.
option(QUARVEL_UNITY "Compile each target's files in batches (unity build)" ${QUARVEL_TESTS})
set(QUARVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Files per translation unit of the unity build")
if(QUARVEL_UNITY)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # A program links a library's batches whole: with a section per function the
  # linker keeps only what is called, and loads the shared libraries only that
  # calls (libcurl and its twenty-odd only in the programs that fetch).
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

# quarvel_use_unity(<targets>...): the targets compile as a unity build when
# QUARVEL_UNITY is on; quarvel_make_unity_batches() makes the batches of all of them.
function(quarvel_use_unity)
  if(NOT QUARVEL_UNITY)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY QUARVEL_UNITY_TARGETS ${ARGN})
  foreach(t ${ARGN})
    # A local function whose calls went to a like-named one of another file of
    # its batch is left unused: an error here, as the check below refuses the
    # two when both are still called.
    target_compile_options(${t} PRIVATE -Werror=unused-function)
    add_custom_command(TARGET ${t} POST_BUILD
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-unity $<TARGET_OBJECTS:${t}>
      COMMAND_EXPAND_LISTS VERBATIM)
  endforeach()
endfunction()

function(quarvel_make_unity_batches)
  if(NOT QUARVEL_UNITY)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY QUARVEL_UNITY_TARGETS)
  set(manifest "")
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    foreach(src ${srcs})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir})
      if(src MATCHES "\\.cpp$" AND EXISTS ${src})
        get_source_file_property(alone ${src} TARGET_DIRECTORY ${t} SKIP_UNITY_BUILD_INCLUSION)
        if(NOT alone)
          string(APPEND manifest "${t}\t${src}\n")
        endif()
      endif()
    endforeach()
  endforeach()
  set(manifest_file ${PROJECT_BINARY_DIR}/unity_sources.txt)
  file(WRITE ${manifest_file} "${manifest}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/unity-groups
      --cache ${PROJECT_BINARY_DIR}/unity_names.json --read ${PROJECT_BINARY_DIR}/unity_read.txt
      ${QUARVEL_UNITY_BATCH_SIZE} --manifest ${manifest_file}
    OUTPUT_VARIABLE batches RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity-groups failed")
  endif()
  # A new name in a source or a project header can move a file to another batch.
  file(STRINGS ${PROJECT_BINARY_DIR}/unity_read.txt read)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${read})
  string(REPLACE "\n" ";" batches "${batches}")
  foreach(line ${batches})
    string(REPLACE "\t" ";" fields "${line}")
    list(LENGTH fields n)
    if(n EQUAL 3)
      list(GET fields 0 t)
      list(GET fields 1 batch)
      list(GET fields 2 src)
      if(NOT batch STREQUAL "-")
        set_source_files_properties(${src} TARGET_DIRECTORY ${t} PROPERTIES UNITY_GROUP "batch${batch}")
      endif()
    endif()
  endforeach()
  foreach(t ${targets})
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()

# quarvel_library(<target> LABEL <label> [DEPS <targets>...] [TEST_DEPS <targets>...]
#                 [EXCEPT <files>...])
# One static library from the *.cpp files of the current folder but those EXCEPT
# names (a program's main()); its tests/*_test.cpp make one test program whose
# tests CTest runs one by one under <label>.
function(quarvel_library target)
  cmake_parse_arguments(Q "" "LABEL" "DEPS;TEST_DEPS;EXCEPT" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(except ${Q_EXCEPT})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${except})
  endforeach()
  if(NOT srcs)
    # A library whose first sources are still to come.
    set(srcs ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(CONFIGURE OUTPUT ${srcs} CONTENT "")
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
  target_link_libraries(${target} PUBLIC ${Q_DEPS})
  quarvel_use_pch(${target})
  quarvel_use_unity(${target})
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
  quarvel_use_unity(${exe})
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
