# The tools and background processes of an end-to-end script. Source it, then
# `require_tools TOOL...` ends the script when one is missing,
# `skip_test REASON` ends it as skipped (for a tool the app does not need), and
# `stop_on_exit VAR...` names variables that hold process ids: when the
# script ends, the processes they hold then are stopped and waited for, in
# the order named, those of a later call first.
[ -n "${_procesos_cargado:-}" ] && return
_procesos_cargado=1
_stop_vars=()

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
}

skip_test() {
  echo "skipped: $1"
  exit 77
}

stop_on_exit() { _stop_vars=("$@" "${_stop_vars[@]}"); }

_stop_all() {
  local var p
  for var in "${_stop_vars[@]}"; do
    for p in ${!var:-}; do
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    done
  done
}
trap _stop_all EXIT
