# Shared build rules. Every target compiles narrow literals to code page 949, the
# program's text encoding; sources stay UTF-8.
set(ZV_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

function(zv_target_options target)
  target_compile_options(${target} PRIVATE ${ZV_WARNINGS} -fexec-charset=CP949)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Qt's QObject headers pull in <chrono>, whose C++20 "\u00b5s" suffix has no CP949 byte.
# A source that includes them carries the line "// zv: utf-8 literals" and compiles with
# UTF-8 literals; it keeps its narrow literals ASCII (Korean texts live in Qt-free sources),
# which the build checks (zv_checkliterals) whenever such a source changes.
add_executable(zv_checkliterals ${PROJECT_SOURCE_DIR}/tools/check_literals.cpp)

function(zv_qt_sources_utf8 target)
  set(marked)
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} marker REGEX "^// zv: utf-8 literals")
    if(marker)
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -fexec-charset=UTF-8)
      list(APPEND marked ${src})
    endif()
  endforeach()
  if(marked)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.literals-checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND zv_checkliterals ${stamp} ${marked}
      DEPENDS zv_checkliterals ${marked}
      COMMENT "Checking the literals of ${target}'s UTF-8 sources" VERBATIM)
    target_sources(${target} PRIVATE ${stamp})
  endif()
endfunction()

# zv_library(name DEPS a b c): a static library of every .cpp in the calling folder.
# A folder with no sources yet gives an interface target, so dependents still link.
function(zv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    zv_target_options(${name})
    zv_qt_sources_utf8(${name} ${srcs})
    if(ZV_UNITY_BUILD)
      zv_units(${name} ${srcs})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zv_units(target sources): a target's sources compile eight to a unit, as most of their
# compile time goes to the headers they share (the standard library, the platform layer, the
# area's own headers, the test framework). Units are fixed by each source's place in the
# folder, so that a source taken out leaves the others where they were. A source whose names
# clash with another's in its unit carries the line "// zv: own unit" and compiles alone, as do
# the UTF-8 ones and any with flags of its own.
function(zv_units target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # An included source counts as a header, whose types in an anonymous namespace warn (GCC;
  # clang has no such warning).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(i 0)
  foreach(src IN LISTS ARGN)
    file(STRINGS ${src} alone REGEX "^// zv: (own unit|utf-8 literals)")
    if(NOT alone)
      math(EXPR unit "${i} / 8")
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "unit${unit}")
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
endfunction()

# zv_test(name DEPS ...): one GoogleTest executable of every .cpp in the calling folder,
# registered with CTest and run headless.
function(zv_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  zv_target_options(${name})
  zv_qt_sources_utf8(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Test bodies are mostly assertion macros: optimising them costs far more build time than
  # it saves when they run, and the code under test is built optimised in its libraries.
  target_compile_options(${name} PRIVATE -O0)
  zv_units(${name} ${srcs})
  target_compile_definitions(${name} PRIVATE
    ZV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ZV_BINARY_DIR="${PROJECT_BINARY_DIR}"
    ZV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  zv_names_module_folder(${name})
  gtest_discover_tests(${name} TEST_PREFIX "${name}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The environment is set once the tests are listed: a ";" in a value given above splits the
  # property list (the discovery expands it more than once, escaped or not), and TIMEOUT
  # after it went for a value.
  set(env ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env} "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env})
endfunction()

# zv_generated_pictures(target tool output comment): a source of target that a picture tool
# draws at build time (headless) into the binary folder.
function(zv_generated_pictures target tool output comment)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${output})
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${tool}> ${source}
    DEPENDS ${tool}
    COMMENT "${comment}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()

# The folder the modules land in: the program folder, beside the executable.
function(zv_module_folder out)
  set(dir ${ZV_PROGRAM_DIR})
  if(NOT dir)
    set(dir ${PROJECT_BINARY_DIR}/program)
  endif()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# zv_names_module_folder(target): an executable outside the program folder (a test, a
# benchmark) names that folder, so that it finds this build's modules. The program itself
# knows no such path and looks beside its executable only.
function(zv_names_module_folder target)
  zv_module_folder(dir)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/ModuleFolder.cpp)
  # On that one source only, so that the target's other sources keep their compile lines.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/support/ModuleFolder.cpp
    PROPERTIES COMPILE_DEFINITIONS "ZV_MODULE_FOLDER=\"${dir}\"")
endfunction()

# zv_module(name source DEPS ...): a part of the program built as a module of its own and
# loaded on first use (platform/system/Modules.h), so that a process that never uses it never
# maps the libraries it brings. It lands in the program folder beside the executable.
function(zv_module name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} MODULE ${source})
  zv_target_options(${name})
  zv_qt_sources_utf8(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  zv_module_folder(dir)
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${dir})
endfunction()
