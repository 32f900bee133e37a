# Run by ctest: fails when a C++ source below ROOT declares or defines a function whose name
# has neither of the two shapes CONTRIBUTING.md allows: lower-case snake_case (`read_xsym`,
# `put_argument`), or a name that begins with a capital (`Set_SpaceGroup`, `FFT_3D`,
# `ReflectionState` for a type's constructor). What it catches is a name that begins in lower
# case and has a capital further on (`drawPattern`, `get_X`): camelCase, or a mix of the two.
# The platform's own names are the platform's: kit/gl/ (the OpenGL and GLU calls) and kit/qt/
# (Qt's virtual functions) are not read. Inherited names that the programs they come from
# spell in a mixed shape are listed in `inherited` below, each in its own right.
#
# A declaration is a line that starts with a type (keywords such as static, inline or
# virtual first) followed by the name and "(": a return type on the line before, or a type
# with blanks inside its template arguments, is not seen. Build folders and .git are not read.
#   cmake -DROOT=<dir> -P naming_check.cmake
cmake_policy(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir> -P naming_check.cmake")
endif()

# The random deviates of the library and the viewer's convex hull, as the programs they come
# from name them.
set(inherited chull3D random_Cauchy random_Poisson random_Poisson_by_product random_Poisson_normal_approx
              random_Weibull random_von_Mises von_Mises_integral)

# A name of the mixed shape followed by "(", anywhere on the line: the lines worth a closer look.
set(mixed "[a-z][a-z0-9_]*[A-Z][A-Za-z0-9_]*[ \t]*\\(")
set(specifiers "((static|inline|constexpr|consteval|virtual|explicit|friend|extern)[ \t]+)*")
set(declaration "^[ \t]*${specifiers}(const[ \t]+)?[A-Za-z_][A-Za-z0-9_:<>,]*[ \t*&]+([a-z][a-z0-9_]*[A-Z][A-Za-z0-9_]*)[ \t]*\\(")

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
set(found "")
set(n 0)
foreach(f IN LISTS files)
  if(f MATCHES "(^|/)(build[^/]*|\\.git)/" OR f MATCHES "^kit/(gl|qt)/")
    continue()
  endif()
  math(EXPR n "${n} + 1")
  file(STRINGS "${ROOT}/${f}" lines ENCODING UTF-8 REGEX "${mixed}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(//|#|\\*|return[ \t]|else[ \t]|case[ \t]|throw[ \t])")
      continue()
    endif()
    if(NOT line MATCHES "${declaration}")
      continue()
    endif()
    set(head "${CMAKE_MATCH_0}")
    set(name "${CMAKE_MATCH_4}")
    # An assignment, a member call or a pointer's member is a use, not a declaration.
    if(head MATCHES "[=.]|->" OR name IN_LIST inherited)
      continue()
    endif()
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${f}: ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "function names of neither allowed shape (snake_case, or a capital first):${found}")
endif()
message(STATUS "${n} files name their functions in snake_case or with a capital first")
