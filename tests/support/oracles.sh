# Sourced by the checks that need outside tools (javap, jasmin, python3, clang, the system's
# jars). A check that cannot run never reports success:
#   under CI (CI=true)  a missing tool fails the check:        "<check>: FAILED, <what> (<how to get it>)", exit 1
#   otherwise           it is skipped, and says so, non-zero:  "<check>: SKIPPED, <what> (<how to get it>)", exit 77

# missing CHECK WHAT HOW: ends the calling script as above.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "$1: FAILED, $2 ($3)"
    exit 1
  fi
  echo "$1: SKIPPED, $2 ($3)"
  exit 77
}

# need_command CHECK COMMAND HOW: ends the script unless COMMAND is on the PATH.
need_command() {
  command -v "$2" >/dev/null 2>&1 || missing "$1" "$2 not found" "$3"
}
