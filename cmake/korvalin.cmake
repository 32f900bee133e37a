# Helpers shared by the areas of the build.

# kv_add_test_files(<dir> <link-library>...):
# every <dir>/*_test.cpp becomes a test program of its own, so that one area's tests
# build and run independently of the others. Fixtures live in <dir>/data and are
# reached through KV_TEST_DATA.
function(kv_add_test_files dir)
  file(GLOB test_sources CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    add_executable(${name} "${src}")
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE KV_TEST_DATA="${dir}/data"
                                               KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                         PROPERTIES TIMEOUT 600)
  endforeach()
endfunction()

# kv_library(<name> <glob-prefix> DEPS <libs>...): a static library from <prefix>.cpp and
# <prefix>_*.cpp in the current source directory; an interface library while the module
# has no source file yet (header-only so far).
function(kv_library name prefix)
  cmake_parse_arguments(KV "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${prefix}.cpp"
                                      "${CMAKE_CURRENT_SOURCE_DIR}/${prefix}_*.cpp"
                                      "${CMAKE_CURRENT_SOURCE_DIR}/tables/${prefix}_*.cpp")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${KV_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${KV_DEPS})
  endif()
endfunction()
