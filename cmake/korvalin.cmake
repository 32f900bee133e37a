# Helpers shared by the areas of the build.

# kv_add_test_files(<dir> <link-library>... [MODULES <module>...]):
# every <dir>/*_test.cpp becomes a test program of its own, so that one area's tests
# build and run independently of the others. A test named after one of the MODULES
# (<module>_<topic>_test.cpp, the longest matching name) links that module, so its tests
# build while another module is being worked on; any other test links the <link-library>s.
# Fixtures live in <dir>/data and are reached through KV_TEST_DATA.
function(kv_add_test_files dir)
  cmake_parse_arguments(KV "" "" "MODULES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    set(libs ${KV_UNPARSED_ARGUMENTS})
    set(best 0)
    foreach(m IN LISTS KV_MODULES)
      string(LENGTH "${m}" len)
      string(FIND "${name}" "${m}_" pos)
      if(pos EQUAL 0 AND len GREATER best)
        set(libs ${m})
        set(best ${len})
      endif()
    endforeach()
    add_executable(${name} "${src}")
    target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE KV_TEST_DATA="${dir}/data"
                                               KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                         PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()

# kv_library(<name> <glob-prefix> [DIR <folder>] DEPS <libs>...): a static library from
# <prefix>.cpp and <prefix>_*.cpp in <folder> (a module of more than two files keeps its
# sources in a folder of its own; by default the current source directory) and from the
# module's tables, <prefix>_*.cpp in tables/. The public header stays in the current
# source directory and is included as "murvlib/<prefix>.h" from the project root.
function(kv_library name prefix)
  cmake_parse_arguments(KV "" "DIR" "DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")
  if(KV_DIR)
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${KV_DIR}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/${prefix}.cpp" "${dir}/${prefix}_*.cpp"
                                      "${CMAKE_CURRENT_SOURCE_DIR}/tables/${prefix}_*.cpp")
  if(NOT sources)
    message(FATAL_ERROR "kv_library(${name}): no source file ${prefix}*.cpp in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_MODULES ${name})
endfunction()

# Windowed executables say so; every other executable of the build must stay free of Qt.
function(kv_windowed_target target)
  set_property(GLOBAL APPEND PROPERTY KV_WINDOWED_TARGETS ${target})
endfunction()

function(kv_collect_executables dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${t})
    endif()
  endforeach()
  foreach(d IN LISTS subdirs)
    kv_collect_executables("${d}" sub)
    list(APPEND found ${sub})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A test that reads the dynamic section of every console executable (readelf) and fails
# when Qt or OpenGL appears there. Called once, at the end of the top-level list file.
function(kv_add_console_link_check)
  kv_collect_executables("${PROJECT_SOURCE_DIR}" exes)
  get_property(windowed GLOBAL PROPERTY KV_WINDOWED_TARGETS)
  set(content "")
  foreach(t IN LISTS exes)
    if(NOT t IN_LIST windowed)
      string(APPEND content "$<TARGET_FILE:${t}>\n")
    endif()
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/console_executables.txt" CONTENT "${content}")
  add_test(NAME console_programs_without_qt
           COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${PROJECT_BINARY_DIR}/console_executables.txt
                   -P "${PROJECT_SOURCE_DIR}/cmake/no_qt_check.cmake")
endfunction()
