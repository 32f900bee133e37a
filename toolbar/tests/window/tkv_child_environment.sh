#!/usr/bin/env bash
# A program that the toolbar starts sees the environment the user gave the toolbar: the
# window system's settings the kit makes for its own start (QT_XCB_NO_MITSHM, QT_NO_GLIB) reach
# it only where the user set them, with the user's value. tkv, on a real display, starts a
# probe in place of zentova (found on PATH, not beside tkv), which writes those variables and a
# mark of the user's own as it finds them (a variable it lacks is not listed).
#   tkv_child_environment.sh PATH_TO_TKV
exe="$1"
source "$(dirname "$0")/../../../kit/tests/program_run.sh"
start_work
export HOME="$work" PATH="$work/bin:$PATH" KV_USER_MARK="the user's own"
mkdir bin
cat >bin/zentova <<'PROBE'
#!/bin/sh
env | grep -E '^(QT_XCB_NO_MITSHM|QT_NO_GLIB|KV_USER_MARK)=' | sort >environment.part
mv environment.part environment.txt
PROBE
chmod +x bin/zentova
# Each case: what the user set (NAME=VALUE words, - for nothing), then what the probe finds.
while IFS='|' read -r given found; do
  rm -f environment.txt
  unset QT_XCB_NO_MITSHM QT_NO_GLIB
  [ "$given" = - ] || export $given
  run_case "the user set ${given/#-/nothing}" $'menu 40007\nmenu 40009'
  expect_status 0
  # The probe runs on after the toolbar has ended: up to a minute for its list.
  for _ in $(seq 600); do
    [ -f environment.txt ] && break
    sleep 0.1
  done
  [ -f environment.txt ] || fail "the probe started in place of zentova wrote nothing"
  [ "$(tr '\n' ' ' <environment.txt)" = "$found " ] ||
    fail "the started program found \"$(tr '\n' ' ' <environment.txt)\", not \"$found \""
done <<'CASES'
-|KV_USER_MARK=the user's own
QT_XCB_NO_MITSHM=0 QT_NO_GLIB=1|KV_USER_MARK=the user's own QT_NO_GLIB=1 QT_XCB_NO_MITSHM=0
QT_NO_GLIB=|KV_USER_MARK=the user's own QT_NO_GLIB=
QT_XCB_NO_MITSHM=1|KV_USER_MARK=the user's own QT_XCB_NO_MITSHM=1
CASES
finish_work
echo "the program the toolbar started saw the user's environment, without the kit's own settings"
