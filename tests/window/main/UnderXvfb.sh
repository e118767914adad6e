# Helpers for scripts that drive the real program as a user does, on the X display of their session (run
# them under xvfb-run). Source it after setting $folder (a folder of the test's own); it sets $pid.
export QT_QPA_PLATFORM=xcb # the real display, whatever the test run sets
pid=

# Starts the program copied into $folder, so that its settings file lies there.
start_program() {
  "$folder/zorvanta" &
  pid=$!
}

# Prints the id of the first visible window whose title matches $1; fails if none comes or the program
# ends first.
wait_for_window() {
  local found=
  for _ in $(seq 150); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [[ -n "$found" ]] && { echo "$found"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before a window titled $1 appeared" >&2; return 1; }
    sleep 0.2
  done
  echo "no window titled $1" >&2
  return 1
}

# Waits until no visible window's title matches $1.
wait_for_no_window() {
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  echo "the window titled $1 stayed" >&2
  return 1
}

# The colour of the pixel at X,Y of window $1, as #RRGGBB.
pixel() {
  import -window "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n '2s/.*\(#[0-9A-F]\{6\}\).*/\1/p'
}

# Waits until the pixel at X,Y of window $1 is the colour $4.
wait_for_pixel() {
  for _ in $(seq 100); do
    [[ $(pixel "$1" "$2" "$3") == "$4" ]] && return 0
    sleep 0.2
  done
  echo "the pixel at $2,$3 stayed $(pixel "$1" "$2" "$3"), not $4" >&2
  return 1
}

# Waits for the program to end and fails unless it ended with 0.
wait_for_end() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -0 "$pid" 2>/dev/null && { echo "the program did not end" >&2; return 1; }
  wait "$pid" || status=$?
  pid=
  [[ $status -eq 0 ]] || { echo "the program ended with $status" >&2; return 1; }
}
