# Run by ctest: fails when any executable in LIST_FILE names a Qt or OpenGL library in its
# dynamic section. The list holds every console program and test of the build.
# The names are read as UTF-8: read as ASCII, a path is cut at its first other letter.
file(STRINGS "${LIST_FILE}" exes ENCODING UTF-8)
set(bad "")
foreach(exe IN LISTS exes)
  execute_process(COMMAND readelf -d "${exe}" OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf could not read ${exe}")
  endif()
  if(dyn MATCHES "libQt6|libGL|libOpenGL|libGLU|libOSMesa")
    list(APPEND bad "${exe}")
  endif()
endforeach()
list(LENGTH exes n)
if(bad)
  message(FATAL_ERROR "Qt or OpenGL linked into console executables: ${bad}")
endif()
message(STATUS "${n} console executables carry no Qt or OpenGL")
