# Whether the windowed programs (kedlo, wkv2k) and the kit's Qt backend are built:
# KORVALIN_GUI follows whether Qt 6 Widgets is found, from one configure to the next, until the
# user sets it to another value than the one chosen here; then the user's value holds. The
# configure output says which programs are not built and why.
function(kv_choose_gui qt_found)
  if(qt_found)
    set(found ON)
  else()
    set(found OFF)
  endif()
  # The value this function chose last time: a cache equal to it was not set by the user.
  # A cache from before this choice was kept holds only chosen values.
  if(NOT DEFINED KORVALIN_GUI OR NOT DEFINED KORVALIN_GUI_CHOSEN OR "${KORVALIN_GUI}" STREQUAL "${KORVALIN_GUI_CHOSEN}")
    set(KORVALIN_GUI ${found} CACHE BOOL
        "Build the windowed programs and the GUI kit's Qt backend (needs Qt 6 Widgets)" FORCE)
    set(KORVALIN_GUI_CHOSEN ${found} CACHE INTERNAL "the value of KORVALIN_GUI chosen by the configure")
  endif()
  if(KORVALIN_GUI AND NOT qt_found)
    message(FATAL_ERROR "KORVALIN_GUI is ON but Qt 6 Widgets was not found: install qt6-base-dev "
                        "(scripts/install-deps installs it) or configure with -DKORVALIN_GUI=OFF")
  elseif(NOT KORVALIN_GUI AND NOT qt_found)
    message(STATUS "The windowed programs kedlo and wkv2k are not built: Qt 6 Widgets was not found "
                   "(install qt6-base-dev, or run scripts/install-deps, and configure again)")
  elseif(NOT KORVALIN_GUI)
    message(STATUS "The windowed programs kedlo and wkv2k are not built: KORVALIN_GUI is OFF "
                   "(configure with -DKORVALIN_GUI=ON to build them)")
  endif()
endfunction()
