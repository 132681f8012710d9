#!/usr/bin/env bash
# CPU of the animated screens in a real window: the app on a private X
# server under a window manager, with no script and no input, as a user
# leaves it looking at the main menu, at the levels road, and with the
# window minimised (the music going on). Each figure is the process's user
# and system time (/proc/PID/stat) over a stretch of real time, the median
# of a few runs, beside a reference measured the same way: a program that
# copies one window-sized picture and presents it 60 times a second on the
# same renderer.
#   real_window.sh BUILD_DIR
# BENCH_WINDOW_RUNS (default 3) and BENCH_WINDOW_SECONDS (default 10) set
# how often and how long; BENCH_WINDOW_SIZES and BENCH_WINDOW_RENDERERS the
# cases (default "1080x1920 1080x2340", "software default").
set -euo pipefail
build=$(realpath "$1")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${BENCH_WINDOW_RUNS:-3}
seconds=${BENCH_WINDOW_SECONDS:-10}
sizes=${BENCH_WINDOW_SIZES:-1080x1920 1080x2340}
renderers=${BENCH_WINDOW_RENDERERS:-software default}
out=$(mktemp -d)
xvfb_pid= wm_pid= app_pid=
cleanup() {
  for p in $app_pid $wm_pid $xvfb_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$out"
}
trap cleanup EXIT

for tool in Xvfb xdotool openbox xprop; do
  command -v "$tool" >/dev/null || { echo "real window: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

# Room for the tallest window and the window manager's frame.
source "$repo/tests/e2e/lib/pantalla.sh"
start_display 1400x2600
openbox > "$out/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done

export SDL_AUDIODRIVER=dummy VELUNORA_REMINDER_AGENT=0
export XDG_STATE_HOME="$out/state" XDG_CACHE_HOME="$out/cache"
tick=$(getconf CLK_TCK)

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# Seconds of CPU a process has used, every thread together.
cpu_of() { awk -v t="$tick" '{ sub(/^.*\) /, ""); print ($12 + $13) / t }' "/proc/$1/stat"; }
# Seconds its main thread (the frame loop) has run, to the nanosecond.
loop_cpu_of() { awk '{ print $1 / 1e9 }' "/proc/$1/task/$1/schedstat"; }
# The CPU a process uses over the next $seconds, in percent of one core;
# with "loop", also its frame loop's ("PROCESS LOOP").
sample() {
  local a b la lb
  a=$(cpu_of "$1") la=$(loop_cpu_of "$1")
  sleep "$seconds"
  b=$(cpu_of "$1") lb=$(loop_cpu_of "$1")
  awk -v a="$a" -v b="$b" -v s="$seconds" -v la="$la" -v lb="$lb" -v loop="${2:-}" 'BEGIN {
    printf "%.2f", (b - a) / s * 100
    if (loop != "") printf " %.3f", (lb - la) / s * 100
    print ""
  }'
}
wait_log() {  # wait_log FILE TEXT SECONDS [soft]: soft, only waits
  for _ in $(seq $(($3 * 10))); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || { echo "real window: the app ended early" >&2; exit 1; }
    sleep 0.1
  done
  [ "${4:-}" = soft ] && return 0
  echo "real window: never logged: $2" >&2
  exit 1
}
# The frames presented by the time the app last went to the background
# or came back (the app logs the count then).
presented() { sed -n "s/.*$2 after \([0-9]*\) frames presented.*/\1/p" "$1" | tail -n 1; }

# Where the levels button lies, from a headless run at each size (which
# also leaves the first run's tutorial behind).
declare -A niveles
for size in $sizes; do
  printf 'set-pref RegistroTutorial 1\nwait-for MainMenu/BtnNiveles 4\ndump\nquit\n' > "$out/prep.script"
  "$build/velunora" --headless --fixed-dt 0.016 --offline --size "$size" --data-dir "$out/data-$size" \
    --log "$out/prep.log" --script "$out/prep.script" > "$out/nodes-$size.txt"
  read -r x y w h < <(sed -n 's#^MainMenu/BtnNiveles active @\([0-9]*\),\([0-9]*\) \([0-9]*\)x\([0-9]*\).*#\1 \2 \3 \4#p' \
    "$out/nodes-$size.txt" | head -n 1)
  niveles[$size]="$((x + w / 2)) $((y + h / 2))"
done

for renderer in $renderers; do
  if [ "$renderer" = default ]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER=$renderer; fi
  for size in $sizes; do
    menu=() hidden=() hidden_whole=() hidden_frames=() levels=() ref=()
    for run in $(seq "$runs"); do
      log="$out/app-$renderer-$size-$run.log"
      "$build/velunora" --size "$size" --data-dir "$out/data-$size" --offline --log "$log" --quit-after 600 \
        > /dev/null 2>&1 &
      app_pid=$!
      win=$(xdotool search --sync --name '^Velunora$' | head -n 1)
      wait_log "$log" "screen MainMenu" 20
      sleep 2  # the menu's pictures are made and the late module is in
      menu+=("$(sample "$app_pid")")

      xdotool windowminimize --sync "$win"
      wait_log "$log" "to the background" 5 soft
      sleep 0.5
      read -r whole loop < <(sample "$app_pid" loop)
      hidden+=("$loop") hidden_whole+=("$whole")
      xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap --sync "$win"
      wait_log "$log" "back from the background" 5 soft
      back=$(presented "$log" "back from the background") away=$(presented "$log" "to the background")
      [ -n "$back" ] && [ -n "$away" ] && hidden_frames+=($((back - away)))

      sleep 1
      read -r x y <<<"${niveles[$size]}"
      xdotool mousemove --window "$win" "$x" "$y" click 1
      wait_log "$log" "screen Niveles" 10
      sleep 2.5  # the road's opening scroll
      levels+=("$(sample "$app_pid")")
      kill -TERM "$app_pid"
      wait "$app_pid" 2>/dev/null || true
      app_pid=

      "$build/bench_sdl_minimal" --size "$size" --loop $((seconds + 3)) > /dev/null 2>&1 &
      app_pid=$!
      sleep 1
      ref+=("$(sample "$app_pid")")
      wait "$app_pid" 2>/dev/null || true
      app_pid=
    done
    m=$(printf '%s\n' "${menu[@]}" | median)
    l=$(printf '%s\n' "${levels[@]}" | median)
    hcpu=$(printf '%s\n' "${hidden[@]}" | median)
    hwhole=$(printf '%s\n' "${hidden_whole[@]}" | median)
    hframes=$(printf '%s\n' "${hidden_frames[@]}" | sort -n | tail -n 1)  # the most of any run
    r=$(printf '%s\n' "${ref[@]}" | median)
    # The software renderer keeps the window's pixels, so a still part
    # costs nothing: 5 % of a core whatever the size. Elsewhere every
    # present costs a whole window: half of what 60 of them a second cost.
    for screen in "main menu:$m" "levels road:$l"; do
      awk -v name="${screen%%:*}" -v a="${screen#*:}" -v r="$r" -v rd="$renderer" -v size="$size" -v runs="$runs" \
        -v s="$seconds" 'BEGIN {
        limit = rd == "software" ? 5 : r / 2
        goal = rd == "software" ? "<= 5 %" : sprintf("<= half the reference: %.1f %%", r / 2)
        printf "real window, %s, %s renderer, %s (median of %s, %s s): app %.1f %% of a core, reference (60 full-window copies a second) %.1f %%, ratio %.2f (target %s)%s\n",
          name, rd, size, runs, s, a, r, a / r, goal, (a > limit ? "  TARGET MISSED" : "")
      }'
    done
    # The music's decoding and mixing go on, on their own thread: the
    # target is the frame loop's.
    awk -v a="$hcpu" -v w="$hwhole" -v f="$hframes" -v rd="$renderer" -v size="$size" -v runs="$runs" -v s="$seconds" 'BEGIN {
      printf "real window, main menu minimised, %s renderer, %s (median of %s, %s s): frame loop %.3f %% of a core, %s frames presented; whole app %.2f %% with the music playing (target no frames, loop < 0.1 %%)%s\n",
        rd, size, runs, s, a, (f == "" ? "?" : f), w, ((f != 0 || a >= 0.1) ? "  TARGET MISSED" : "")
    }'
  done
done
