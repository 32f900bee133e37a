# Sourced by the viewer's job scripts, in the job's folder with its kit script job.txt there:
# run_kv_studio runs the viewer on a scene, its output in out.txt and its status in `status`;
# fail says what went wrong with that output, removes the folder `top` and ends the script.
# The name the messages begin with is `label`.

run_kv_studio() {  # EXE SCENE
  # The platform's libraries keep caches until the process ends: not leaks of the program (in
  # a sanitizer build).
  printf 'leak:libfontconfig.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\nleak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libLLVM\n' >lsan.supp
  KIT_SCRIPT=job.txt LSAN_OPTIONS="suppressions=$PWD/lsan.supp:print_suppressions=0" timeout 120 "$1" "$2" >out.txt 2>&1
  status=$?
}

fail() {
  echo "$label: $1" >&2
  cat "$PWD/out.txt" >&2
  cd / && rm -rf "$top"
  exit 1
}
