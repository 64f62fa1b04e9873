# Helpers for the folder tree: one target (or a few) per folder, each seeing only the headers
# of the targets it links.

# One set of warnings for every target of ours; -Werror with HEX_WERROR (CI).
add_library(hex_warnings INTERFACE)
target_compile_options(hex_warnings INTERFACE -Wall -Wextra $<$<BOOL:${HEX_WERROR}>:-Werror>)

# _hex_header_view(target scope [RECURSE]) — the headers of the calling folder (with RECURSE,
# of its subfolders too) appear under ${PROJECT_BINARY_DIR}/include/<target>/ at their path
# from the project root, and that folder is the target's include directory. Nothing else
# of the tree is on any include path, so a header of a target one does not link against is
# not found.
function(_hex_header_view target scope)
  cmake_parse_arguments(A "RECURSE" "" "" ${ARGN})
  set(view ${PROJECT_BINARY_DIR}/include/${target})
  if(A_RECURSE)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  # Rebuilt at every configure, so a removed header does not linger.
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  foreach(header ${headers})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    get_filename_component(dir ${view}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${view}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()

# hex_library(name [SOURCES ...] [DEPS ...] [RECURSE]) — a static library of the calling
# folder whose headers are included by their path from the project root
# ("platform/ecs/ecs.h"); without SOURCES a header-only (interface) library.
function(hex_library name)
  cmake_parse_arguments(A "RECURSE" "" "SOURCES;DEPS" ${ARGN})
  set(recurse)
  if(A_RECURSE)
    set(recurse RECURSE)
  endif()
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE hex_warnings)
    _hex_header_view(${name} PUBLIC ${recurse})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    _hex_header_view(${name} INTERFACE ${recurse})
  endif()
endfunction()

# hex_executable(name SOURCES ... [DEPS ...]) — a program of ours.
function(hex_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} hex_warnings)
  _hex_header_view(${name} PRIVATE)
endfunction()

# hex_test(name SOURCES ... [DEPS ...] [GAME] [TIMEOUT seconds]) — a GoogleTest executable;
# every test runs in its own process (gtest_discover_tests) so process-wide singletons start
# fresh. With GAME it runs the built game: HEXISLAND_EXE is its path. TIMEOUT bounds each of
# its tests (for tests of work that must stay linear).
function(hex_test name)
  cmake_parse_arguments(A "GAME" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  hex_executable(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE HEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(A_GAME)
    target_compile_definitions(${name} PRIVATE HEXISLAND_EXE="$<TARGET_FILE:hexisland>")
    add_dependencies(${name} hexisland)
  endif()
  set(properties ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  if(A_TIMEOUT)
    list(APPEND properties TIMEOUT ${A_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# hex_benchmark(name SOURCES ... [DEPS ...]) — a Google Benchmark executable, run by hand.
function(hex_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  hex_executable(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE HEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# hex_fuzzer(name SOURCES ... [DEPS ...]) — a libFuzzer target (HEX_FUZZ builds), run by
# tests/fuzz/run.sh.
function(hex_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  hex_executable(${name} SOURCES ${A_SOURCES} DEPS ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
