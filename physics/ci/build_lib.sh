# Sourced by the physics determinism checks. They set:
#   label     prefix of every message ("physics check")
#   out       folder for binaries, logs and outputs
#   sources   the program's sources, relative to the repository root
#   common    compiler flags shared by every configuration
#   configs   "name|compiler|flags|runner" entries (runner empty for native)
# then call build_configs <binary prefix>; run_config <name> <args...> runs a
# built program (under its runner) afterwards.

# Adds the aarch64 build, run under user-mode emulation. The cross tools are
# part of the machine setup, so their absence fails the check.
add_aarch64_config() {
  local missing=()
  command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 || missing+=(g++-aarch64-linux-gnu)
  command -v qemu-aarch64 >/dev/null 2>&1 || missing+=(qemu-user)
  if [ ${#missing[@]} -ne 0 ]; then
    echo "$label: FAILED: the aarch64 determinism build needs ${missing[*]} (run scripts/setup.sh)"
    exit 1
  fi
  configs+=("aarch64-O2|aarch64-linux-gnu-g++|-O2 -static|qemu-aarch64")
}

# Builds every configuration in parallel into $out/<prefix>-<name>; fills
# `names` in configuration order. Exits on the first failed build (after all end).
build_configs() {
  local prefix="$1" c name cxx flags runner i fail=0
  local pids=()
  names=()
  declare -gA config_runner=() config_binary=()
  echo "$label: building $prefix in ${#configs[@]} configurations"
  for c in "${configs[@]}"; do
    IFS='|' read -r name cxx flags runner <<<"$c"
    # shellcheck disable=SC2086
    ( "$cxx" "${common[@]}" $flags "${sources[@]}" -o "$out/$prefix-$name" >"$out/build-$name.log" 2>&1 ) &
    pids+=("$!")
    names+=("$name")
    config_runner[$name]="$runner"
    config_binary[$name]="$out/$prefix-$name"
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      echo "$label: build ${names[$i]} failed:"
      cat "$out/build-${names[$i]}.log"
      fail=1
    fi
  done
  [ "$fail" -eq 0 ] || exit 1
}

run_config() {
  local name="$1"
  shift
  # shellcheck disable=SC2086
  ${config_runner[$name]} "${config_binary[$name]}" "$@"
}

# Compares a file against the committed reference; prints the difference.
check_committed() {
  local what="$1" actual="$2" expected="$3"
  if ! cmp -s "$expected" "$actual"; then
    echo "$label: $what moved from the committed $(basename "$expected"):"
    diff "$expected" "$actual" || true
    return 1
  fi
}
