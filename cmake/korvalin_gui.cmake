# Whether the windowed programs and the kit's Qt backend are built: KORVALIN_GUI follows
# whether Qt 6 Widgets is found, from one configure to the next, until the user sets it (on the
# first configure, or later to another value than the one chosen here); then the user's value
# holds. The configure output says which programs are not built and why.
set(KV_WINDOWED_PROGRAMS kedlo wkv2k tavimore-2006 tavimore kv_studio tkv zentova symcalc selvora sabrot tervosin
                         gpilvore gvandrosk kiprel lomerine nelvin)
function(kv_choose_gui qt_found)
  if(qt_found)
    set(found ON)
  else()
    set(found OFF)
  endif()
  # The value this function chose last time: a cache equal to it was not set by the user. A
  # value without a choice before it came from the user's first configure.
  if(NOT DEFINED KORVALIN_GUI OR (DEFINED KORVALIN_GUI_CHOSEN AND "${KORVALIN_GUI}" STREQUAL "${KORVALIN_GUI_CHOSEN}"))
    set(KORVALIN_GUI ${found} CACHE BOOL
        "Build the windowed programs and the GUI kit's Qt backend (needs Qt 6 Widgets)" FORCE)
    set(KORVALIN_GUI_CHOSEN ${found} CACHE INTERNAL "the value of KORVALIN_GUI chosen by the configure")
  endif()
  list(JOIN KV_WINDOWED_PROGRAMS ", " windowed)
  if(KORVALIN_GUI AND NOT qt_found)
    message(FATAL_ERROR "KORVALIN_GUI is ON but Qt 6 Widgets was not found: install qt6-base-dev "
                        "(scripts/install-deps installs it) or configure with -DKORVALIN_GUI=OFF")
  elseif(NOT KORVALIN_GUI AND NOT qt_found)
    message(STATUS "The windowed programs (${windowed}) are not built: Qt 6 Widgets was not found "
                   "(install qt6-base-dev, or run scripts/install-deps, and configure again)")
  elseif(NOT KORVALIN_GUI)
    message(STATUS "The windowed programs (${windowed}) are not built: KORVALIN_GUI is OFF "
                   "(configure with -DKORVALIN_GUI=ON to build them)")
  endif()
endfunction()
