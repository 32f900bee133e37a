# Shell helpers for tests that act on a program's windows through the X server as a person
# does (xdotool): the program's windows by title, the keyboard focus and keys. The server
# gives a key to whichever window holds the keyboard focus when it takes the key, so a key
# sent before the program's window has the focus, or before the program takes keys there, is
# lost. x_keys therefore first waits until the window holds the focus and the program has
# taken a key there (a lone Shift, which does nothing), then sends the keys and waits for
# what they are to bring; keys whose window lost the focus before that came are sent again.
# Nothing here waits a fixed time: each step waits for what it checks, and the guard (two
# minutes, X_GUARD seconds) only ends a run that would else hang on a program that never
# answers. Sourced by a test script, which sets `x_pid` to the program's process number:
#   source kit/tests/x_input.sh
#   x_pid=$pid
#   x_until_shown 1 "Main window" || fail "no main window"
#   x_keys "$(x_shown "Main window" | head -1)" "alt+f o" x_has_shown 1 "Open" || fail "no chooser"
# The functions return 0 when what they wait for came, 1 when the guard passed first and 2
# when the program ended.
set -u
x_pid=""
X_GUARD=${X_GUARD:-120}

# The program's top-level windows that are shown and titled $1, one X id a line.
x_shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$x_pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
  done
}
# x_has_shown N TITLE: whether the program shows N windows titled TITLE, or more.
x_has_shown() { [ "$(x_shown "$2" | wc -l)" -ge "$1" ]; }
# Whether the program shows a popup: a window the window manager does not manage (override
# redirect), as a menu or a name field's completion list is. While one stands it takes every
# key typed in the program, Escape included, whichever window holds the focus.
x_popup_shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$x_pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
x_no_popup() { ! x_popup_shown; }

x_alive() { kill -0 "$x_pid" 2>/dev/null; }

# x_until COMMAND...: until the command succeeds, while the program runs and within the guard.
x_until() {
  local start=$SECONDS
  until "$@"; do
    x_alive || return 2
    [ $((SECONDS - start)) -lt "$X_GUARD" ] || return 1
    sleep 0.05
  done
}
# x_until_shown N TITLE: until the program shows N windows titled TITLE.
x_until_shown() { x_until x_has_shown "$1" "$2"; }

# Whether window $1 holds the keyboard focus.
x_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }

# The time of the last key the program took in window $1, as it tells it to the window manager
# (_NET_WM_USER_TIME, on the window or on the window it names for that); empty before the first.
x_user_time() {
  local window="$1" named
  named=$(xprop -id "$window" _NET_WM_USER_TIME_WINDOW 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$named" ] && window="$named"
  xprop -id "$window" _NET_WM_USER_TIME 2>/dev/null | sed -n 's/.* = //p'
}

# The time of the last key the program took in window $1 or in a popup of its own: while a
# popup (a completion list, a menu) stands, the server gives it every key, and the program
# tells the key's time on the popup. The newest of those times; empty before the first.
x_key_time() {
  local id newest time
  newest=$(x_user_time "$1")
  for id in $(xdotool search --onlyvisible --pid "$x_pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    time=$(x_user_time "$id")
    [ -n "$time" ] && { [ -z "$newest" ] || [ "$time" -gt "$newest" ]; } && newest=$time
  done
  echo "$newest"
}

# Whether the window manager takes window $1 for its active window (_NET_ACTIVE_WINDOW), as it
# must to act on it at a key of its own (openbox closes its active window at Alt+F4, which may
# still be another for a moment after the server gave $1 the focus); true without a manager.
x_active() {
  local active
  active=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -z "$active" ] || [ "$((active))" = "$(($1))" ]
}

# x_focus WINDOW: until the window holds the keyboard focus and the window manager takes it for
# its active window, the manager asked again for it now and then (a window being mapped or
# framed may not yet be given it).
x_focus() {
  local start=$SECONDS asked=0
  until x_focused "$1" && x_active "$1"; do
    x_alive || return 2
    [ $((SECONDS - start)) -lt "$X_GUARD" ] || return 1
    if [ $((SECONDS - asked)) -ge 1 ]; then
      xdotool windowactivate "$1" >/dev/null 2>&1
      asked=$SECONDS
    fi
    sleep 0.05
  done
}

# x_take_keys WINDOW: until the window holds the focus and the program has taken a key there
# (or in the popup that takes its keys): a Shift pressed alone, which the program takes without
# doing anything, makes the time of its last key newer. A Shift the window lost the focus for
# is sent again.
x_take_keys() {
  local start=$SECONDS before now
  while :; do
    x_focus "$1" || return $?
    before=$(x_key_time "$1")
    xdotool key --clearmodifiers shift
    while now=$(x_key_time "$1"); [ -z "$now" ] || { [ -n "$before" ] && [ "$now" -le "$before" ]; }; do
      x_alive || return 2
      [ $((SECONDS - start)) -lt "$X_GUARD" ] || return 1
      x_focused "$1" || continue 2
      sleep 0.05
    done
    return 0
  done
}

# x_keys WINDOW "KEYS" COMMAND...: the keys (xdotool's names, blank-separated) typed in the
# window once it takes keys, until the command (what the keys bring) succeeds. Keys whose
# window lost the focus before the command succeeded may have gone to another window: they are
# sent again once the window takes keys again.
x_keys() {
  local window="$1" keys="$2" start=$SECONDS status
  shift 2
  while :; do
    x_take_keys "$window"
    status=$?
    [ "$status" -eq 0 ] || return "$status"
    # shellcheck disable=SC2086  # the keys are words
    xdotool key --clearmodifiers $keys
    while ! "$@"; do
      x_alive || return 2
      [ $((SECONDS - start)) -lt "$X_GUARD" ] || return 1
      # The window that the keys bring takes the focus once it is shown: looked for again first.
      if ! x_focused "$window"; then
        "$@" && return 0
        continue 2
      fi
      sleep 0.05
    done
    return 0
  done
}

# "X Y W H" of a window's frame: its inside from the server, and the edges the window manager
# put around it.
x_frame() {
  local x y w h left right top bottom
  read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')"
  read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')"
  echo $((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))
}

# "X Y W H" of what holds window $1 on the screen as the server has it: its ancestor below the
# root window, which is the window manager's frame around it (the window itself without one);
# nothing while the window is not shown.
x_held_frame() {
  local id="$1" parent root _
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  for _ in $(seq 16); do
    parent=$(xwininfo -children -id "$id" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$parent" ] || return 1
    [ "$((parent))" = "$((root))" ] && break
    id=$parent
  done
  # A frame's own border is part of the frame; a window without one is measured inside its border,
  # as x_frame measures it.
  xwininfo -id "$id" | awk -v own="$([ "$((id))" = "$(($1))" ] && echo 1)" '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } /Border width/ { b = $NF }
    END { if (own) b = 0; print x - b, y - b, w + 2 * b, h + 2 * b }'
}

# A window's frame once the window manager has put it in that frame (the frame it tells is
# the one that holds the window) and two looks in a row find it in the same place: the manager
# frames and places a window after it is mapped, and tells the frame's edges in its own time.
x_settled_frame() {
  local last="" now start=$SECONDS
  while [ $((SECONDS - start)) -lt "$X_GUARD" ]; do
    now=$(x_frame "$1")
    if [ "$now" = "$(x_held_frame "$1")" ]; then
      [ "$now" = "$last" ] && break
      last="$now"
    else
      last=""
    fi
    sleep 0.2
  done
  echo "$last"
}

# "W H" of the screen.
x_screen_size() { xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }'; }
