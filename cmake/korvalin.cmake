# Helpers shared by the areas of the build.

# The compile and link options of every target the project defines (kv_apply_build_options
# attaches them, target by target, at the end of the top-level list file): the warnings, the
# floating-point mode, the sanitizers and the bounds checks. Nothing outside the project's own
# targets (GoogleTest, Qt, a program that links the libraries) gets them.
add_library(korvalin_build_options INTERFACE)
# Results are compared to the last digit: no fused multiply-add contraction, never fast-math.
target_compile_options(korvalin_build_options INTERFACE
  -Wall -Wextra -Wpedantic -Wdouble-promotion -ffp-contract=off -fno-fast-math)
# GCC 12 with optimisation reports a concatenation such as "text" + s, where s is a
# temporary, as an overlapping copy inside libstdc++'s inlined string code (GCC bug 105329,
# mended in GCC 13). The warning is about the library's own code, not ours, so it is off
# for those compilers in optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(korvalin_build_options INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Wno-restrict>)
endif()
if(KORVALIN_SANITIZE)
  target_compile_options(korvalin_build_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(korvalin_build_options INTERFACE -fsanitize=address,undefined)
endif()
# Bounds checks of the runtime's arrays in debug and sanitizer builds.
if(KORVALIN_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(korvalin_build_options INTERFACE KV_BOUNDS_CHECK=1)
endif()

# kv_public_headers(<target> <folder>...): the target's public include folder offers the
# repository's <folder> and nothing else, so that "<folder>/name.h" is found by the target
# and by what links it, and a header of a library that is not linked is not. The folder is
# a link to the source folder in <build>/include/<folder>, made when the build is configured.
function(kv_public_headers target)
  foreach(folder IN LISTS ARGN)
    set(root "${PROJECT_BINARY_DIR}/include/${folder}")
    if(NOT IS_SYMLINK "${root}/${folder}")
      file(MAKE_DIRECTORY "${root}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
  endforeach()
endfunction()

# kv_test_paths(<target> <data-folder>): the test program reaches its data folder (given
# relative to the source root) as KV_TEST_DATA and the root as KV_SOURCE_DIR. Both are
# resolved at run time (cmake/kv_test_paths.h), so no absolute path enters the compile
# line and the objects are shared between checkouts through the compiler cache.
function(kv_test_paths target data_rel)
  target_compile_options(${target} PRIVATE -include "${PROJECT_SOURCE_DIR}/cmake/kv_test_paths.h")
  target_compile_definitions(${target} PRIVATE "KV_TEST_DATA=kv_test_paths::under_root(\"${data_rel}\")"
                                               "KV_SOURCE_DIR=kv_test_paths::source_root()")
endfunction()

# kv_add_test_files(<dir> <link-library>... [MODULES <module>...] [SUPPORT <library>...]):
# every <dir>/*_test.cpp becomes a test program of its own, so that one area's tests
# build and run independently of the others. A test named after one of the MODULES
# (<module>_<topic>_test.cpp, the longest matching name) links that module, so its tests
# build while another module is being worked on; any other test links the <link-library>s.
# Every test links the SUPPORT libraries (the shared test helpers, compiled once).
# Fixtures live in <dir>/data and are reached through KV_TEST_DATA.
function(kv_add_test_files dir)
  cmake_parse_arguments(KV "" "" "MODULES;SUPPORT" ${ARGN})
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
    target_link_libraries(${name} PRIVATE ${libs} ${KV_SUPPORT} GTest::gtest kv_test_main)
    file(RELATIVE_PATH data_rel "${PROJECT_SOURCE_DIR}" "${dir}/data")
    kv_test_paths(${name} "${data_rel}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
                         PROPERTIES TIMEOUT 600 ENVIRONMENT "KV_SOURCE_ROOT=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()

# kv_damage_test(<test> <program>): the damage-table test <test> (made by kv_add_test_files)
# runs the executable <program>: it links the damage helpers and finds the program at
# <PROGRAM>_PATH (upper case, "-" as "_").
function(kv_damage_test test program)
  if(NOT TARGET ${test} OR NOT TARGET ${program})
    return()
  endif()
  string(TOUPPER "${program}" macro)
  string(REPLACE "-" "_" macro "${macro}")
  target_link_libraries(${test} PRIVATE murv_damage_support)
  target_compile_definitions(${test} PRIVATE ${macro}_PATH="$<TARGET_FILE:${program}>")
  add_dependencies(${test} ${program})
endfunction()

# kv_add_windowed_tests(<dir> <link-library>...): every <dir>/*_test.cpp of a windowed
# program becomes a test program of its own, linking the libraries and the shared test
# helpers, run headless on the offscreen platform; fixtures in <dir>/data (KV_TEST_DATA).
function(kv_add_windowed_tests dir)
  file(GLOB test_sources CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  file(RELATIVE_PATH data_rel "${PROJECT_SOURCE_DIR}" "${dir}/data")
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    add_executable(${name} "${src}")
    kv_windowed_target(${name})
    target_link_libraries(${name} PRIVATE ${ARGN} murv_test_support GTest::gtest kv_test_main)
    kv_test_paths(${name} "${data_rel}")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()

# The X server runs: scripts/with-x-server starts an Xvfb of the run's own (a display number
# the server chooses itself, an authority file of the run's own) where Xvfb and xauth are
# installed; KV_X_SERVER is then the command that tests put before theirs, else empty.
find_program(KV_XVFB Xvfb)
find_program(KV_XAUTH xauth)
set(KV_X_SERVER "")
if(KV_XVFB AND KV_XAUTH)
  set(KV_X_SERVER "${PROJECT_SOURCE_DIR}/scripts/with-x-server")
endif()

# kv_add_xcb_smoke(<test> <test target> [WORKING_DIRECTORY <dir>] [<argument>...]): the test
# program (with its arguments, a --gtest_filter) run once on an X server of its own with the
# xcb platform. The leak check stays with the program's offscreen runs (scripts/with-x-server
# turns it off and keeps the user's other sanitizer options): on the X server, after
# every test passed, the checker can fail on its own ("Tracer caught signal 11"): it guesses
# the bounds of the thread-local blocks of the libraries loaded at run time (the GL driver's,
# one block a thread) and now and then takes a wrong, unmapped range, which says nothing of
# the program. A filter that names no test of the program fails the run, which would else
# pass with nothing run.
function(kv_add_xcb_smoke name target)
  cmake_parse_arguments(KV "" "WORKING_DIRECTORY" "" ${ARGN})
  if(NOT KV_X_SERVER OR NOT TARGET ${target})
    return()
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  if(KV_WORKING_DIRECTORY)
    set(dir "${KV_WORKING_DIRECTORY}")
  endif()
  add_test(NAME ${name}
           COMMAND ${KV_X_SERVER} env QT_QPA_PLATFORM=xcb $<TARGET_FILE:${target}>
                   ${KV_UNPARSED_ARGUMENTS}
           WORKING_DIRECTORY "${dir}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "Running 0 tests from")
endfunction()

# kv_add_screen_run(<program> <test target>): the test program run once on Xvfb with a window
# manager (scripts/with-window-manager) and the xcb platform, as test <program>_screens_xcb; its
# pictures ("shot" steps) go to build/<preset>/screens/<program> for a person to look at.
function(kv_add_screen_run program target)
  if(NOT KV_X_SERVER OR NOT TARGET ${target})
    return()
  endif()
  set(shots "${PROJECT_BINARY_DIR}/screens/${program}")
  file(MAKE_DIRECTORY "${shots}")
  # Leaks are looked for in the offscreen runs of the same test program: scripts/with-x-server
  # turns the leak check off for this run, made for its pictures, and keeps the user's other
  # sanitizer options.
  add_test(NAME ${program}_screens_xcb
           COMMAND ${KV_X_SERVER} -screen 0 1600x1000x24 -- "${PROJECT_SOURCE_DIR}/scripts/with-window-manager"
                   env QT_QPA_PLATFORM=xcb KIT_SHOT_DIR=${shots}
                   $<TARGET_FILE:${target}>)
  # The run needs the test program built: a fixture builds it first (at once when it is up to
  # date), so that running this test alone does not fail on a program nobody built. Should
  # the build fail, ctest says "Not Run" and names the missing file. The builds of the build
  # tree take one lock, so that two never run in it at once.
  add_test(NAME ${program}_screens_build COMMAND "${CMAKE_COMMAND}" --build "${PROJECT_BINARY_DIR}" --target ${target})
  set_tests_properties(${program}_screens_build PROPERTIES TIMEOUT 1800 FIXTURES_SETUP ${program}_screens_program
                                                           RESOURCE_LOCK kv_build_tree)
  set_tests_properties(${program}_screens_xcb PROPERTIES TIMEOUT 300 REQUIRED_FILES $<TARGET_FILE:${target}>
                                                         FIXTURES_REQUIRED ${program}_screens_program)
endfunction()

# kv_add_user_file_jobs(<program> <dir> [NAME=VALUE...]): every job folder in <dir> becomes a
# test <program>_<job>, the executable run on a user's files by scripts/user-file-job: on Xvfb
# with a window manager and the xcb platform where an X server can be started, else offscreen.
function(kv_add_user_file_jobs program dir)
  file(GLOB jobs LIST_DIRECTORIES true CONFIGURE_DEPENDS "${dir}/*")
  foreach(job IN LISTS jobs)
    if(NOT IS_DIRECTORY "${job}")
      continue()
    endif()
    get_filename_component(name "${job}" NAME)
    set(run "${PROJECT_SOURCE_DIR}/scripts/user-file-job" $<TARGET_FILE:${program}> "${job}" ${ARGN})
    if(KV_X_SERVER)
      add_test(NAME ${program}_${name} COMMAND ${KV_X_SERVER} -screen 0 1600x1000x24 --
                                               "${PROJECT_SOURCE_DIR}/scripts/with-window-manager" ${run} QT_QPA_PLATFORM=xcb)
    else()
      add_test(NAME ${program}_${name} COMMAND ${run} QT_QPA_PLATFORM=offscreen)
    endif()
    set_tests_properties(${program}_${name} PROPERTIES TIMEOUT 180)
  endforeach()
endfunction()

# kv_add_program_run(<test> <script> <args>...): a test script that runs a windowed program's
# executable as a user does (kit/tests/program_run.sh), on a 1600 x 1000 Xvfb screen with a
# window manager and the xcb platform; its pictures go to build/<preset>/screens/<test>.
function(kv_add_program_run name script)
  if(NOT KV_X_SERVER)
    return()
  endif()
  set(shots "${PROJECT_BINARY_DIR}/screens/${name}")
  file(MAKE_DIRECTORY "${shots}")
  add_test(NAME ${name}
           COMMAND ${KV_X_SERVER} -screen 0 1600x1000x24 -- "${PROJECT_SOURCE_DIR}/scripts/with-window-manager"
                   env QT_QPA_PLATFORM=xcb KIT_SHOT_DIR=${shots} "${script}" ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# kv_library(<name> <glob-prefix> [DIR <folder>] DEPS <libs>...): a static library from
# <prefix>.cpp and <prefix>_*.cpp in <folder> (a module of more than two files keeps its
# sources in a folder of its own; by default the current source directory) and from the
# module's tables, <prefix>_*.cpp in tables/. The public header stays in the current
# source directory and is included as "murvlib/<prefix>.h".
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
  kv_public_headers(${name} murvlib)
  target_link_libraries(${name} PUBLIC ${KV_DEPS})
  set_property(GLOBAL APPEND PROPERTY KV_LIBRARY_MODULES ${name})
endfunction()

# Windowed executables say so; every other executable of the build must stay free of Qt.
function(kv_windowed_target target)
  set_property(GLOBAL APPEND PROPERTY KV_WINDOWED_TARGETS ${target})
endfunction()

# kv_collect_targets(<dir> <out> <type>...): the targets of those types defined in <dir> and
# the folders below it.
function(kv_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type IN_LIST ARGN)
      list(APPEND found ${t})
    endif()
  endforeach()
  foreach(d IN LISTS subdirs)
    kv_collect_targets("${d}" sub ${ARGN})
    list(APPEND found ${sub})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kv_collect_executables dir out)
  kv_collect_targets("${dir}" found EXECUTABLE)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every library and executable that the project defines korvalin_build_options, as a
# private dependency: a target added later in any folder gets them without a line of its own.
# Called once, at the end of the top-level list file.
function(kv_apply_build_options)
  kv_collect_targets("${PROJECT_SOURCE_DIR}" targets
                     EXECUTABLE STATIC_LIBRARY SHARED_LIBRARY MODULE_LIBRARY OBJECT_LIBRARY)
  foreach(t IN LISTS targets)
    target_link_libraries(${t} PRIVATE korvalin_build_options)
  endforeach()
  # Sanitizer builds link some three hundred test programs, each with the whole engine: their
  # debug sections (three quarters of a program) and the position-independent relocations
  # (a third of the rest) are dropped at link time. UndefinedBehaviorSanitizer reports keep
  # their source lines (they are compiled in) and AddressSanitizer stacks their function
  # names. Windowed programs stay position independent, as the Qt libraries require.
  if(KORVALIN_SANITIZE)
    kv_collect_executables("${PROJECT_SOURCE_DIR}" exes)
    get_property(windowed GLOBAL PROPERTY KV_WINDOWED_TARGETS)
    foreach(t IN LISTS exes)
      target_link_options(${t} PRIVATE -Wl,--strip-debug)
      if(NOT t IN_LIST windowed)
        target_link_options(${t} PRIVATE -no-pie)
      endif()
    endforeach()
  endif()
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
  # The check itself, on a console program and a windowed one below an accented folder.
  set(console "")
  foreach(t IN LISTS exes)
    if(NOT t IN_LIST windowed)
      set(console "${t}")
      break()
    endif()
  endforeach()
  set(planted "")
  foreach(w IN LISTS windowed)
    get_target_property(type ${w} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(planted "-DWINDOWED=$<TARGET_FILE:${w}>")
      break()
    endif()
  endforeach()
  add_test(NAME console_link_check_reads_any_folder_name
           COMMAND ${CMAKE_COMMAND} -DCHECK=${PROJECT_SOURCE_DIR}/cmake/no_qt_check.cmake
                   -DCONSOLE=$<TARGET_FILE:${console}> ${planted}
                   -P "${PROJECT_SOURCE_DIR}/cmake/tests/no_qt_check_test.cmake")
endfunction()
