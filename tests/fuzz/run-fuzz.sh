#!/usr/bin/env bash
# Runs the fuzz targets of a build tree, as listed in tests/fuzz/targets,
# over their seeds (tests/fuzz/seeds, and fresh packages from the tree's
# kvpack). Builds nothing. Exits non-zero when a target finds something,
# or when the table and the built targets disagree.
#
#   run-fuzz.sh BUILD_DIR SECONDS
#       every target, SECONDS of wall time in all: each gets its weight's
#       share, and KV_FUZZ_LANES of them (default: the cores, at most 2)
#       run at once.
#   run-fuzz.sh BUILD_DIR --target NAME (--seconds N | --runs N) [--corpus DIR]
#       one target in one process, for N seconds or N inputs, keeping the
#       inputs it finds in DIR (default: a temporary folder).
#
# Each run ends with one line: "NAME: N inputs in S s, cov C ft F".
set -uo pipefail
HERE="$(cd "$(dirname "$0")" && pwd)"
TABLE="$HERE/targets"

usage() {
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  echo "       $0 BUILD_DIR --target NAME (--seconds N | --runs N) [--corpus DIR]" >&2
  exit 2
}
is_count() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -ge 1 ]; }

[ $# -ge 2 ] || usage
BUILD="$(cd "$1" 2>/dev/null && pwd)" || { echo "no build folder: $1" >&2; exit 2; }
shift
ONE="" LIMIT="" CORPUS="" TOTAL=""
if [ "$1" = "--target" ]; then
  while [ $# -gt 0 ]; do
    case "$1" in
      --target) ONE="${2:-}"; shift 2 ;;
      --seconds) is_count "${2:-}" || usage; LIMIT="-max_total_time=$2"; shift 2 ;;
      --runs) is_count "${2:-}" || usage; LIMIT="-runs=$2"; shift 2 ;;
      --corpus) CORPUS="${2:-}"; [ -n "$CORPUS" ] || usage; shift 2 ;;
      *) usage ;;
    esac
  done
  [ -n "$ONE" ] && [ -n "$LIMIT" ] || usage
else
  [ $# -eq 1 ] && is_count "$1" || usage
  TOTAL="$1"
fi

# The table: name, weight, largest input, dictionary.
declare -A WEIGHT MAXLEN DICT
NAMES=()
while read -r name weight maxlen dict; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  NAMES+=("$name")
  WEIGHT[$name]="$weight" MAXLEN[$name]="$maxlen" DICT[$name]="$dict"
done < "$TABLE"

BIN="$BUILD/tests/fuzz"
if ! find "$BIN" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x 2>/dev/null | grep -q .; then
  echo "no fuzz binaries in $BIN (build the native tree with clang first)" >&2
  exit 1
fi
# A target's source missing from the table would never run, a listed one
# that is not built would pass unseen: both are errors. (A binary left
# from a target since renamed is neither.)
mapfile -t SOURCES < <(find "$HERE" -maxdepth 1 -type f -name '*_fuzz.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
STATUS=0
for s in "${SOURCES[@]}"; do
  [ -n "${WEIGHT[$s]:-}" ] || { echo "$s has no line in $TABLE" >&2; STATUS=1; }
done
for n in "${NAMES[@]}"; do
  [ -x "$BIN/$n" ] || { echo "$n is listed in $TABLE but not built in $BIN" >&2; STATUS=1; }
done
[ $STATUS -eq 0 ] || exit 1
if [ -n "$ONE" ] && [ -z "${WEIGHT[$ONE]:-}" ]; then
  echo "unknown target $ONE; the targets: ${NAMES[*]}" >&2
  exit 2
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/kv-fuzz-XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# Fresh packages from this tree's builder, beside the committed seeds.
KVPACK="$BUILD/tools/kvpack/kvpack"
if [ -x "$KVPACK" ]; then
  "$HERE/make-seeds" "$KVPACK" "$WORK/fresh" package_reader >/dev/null || echo "warning: no fresh packages" >&2
else
  echo "warning: $KVPACK not built; fuzzing without fresh packages" >&2
fi

# Runs one target with the given limit; its log and exit status land in
# the work folder.
fuzz_one() {
  local name="$1" limit="$2" corpus="$3"
  local short="${name%_fuzz}" flags=() seeds=()
  mkdir -p "$corpus" "$WORK/artifacts-$name"
  for d in "$HERE/seeds/$short" "$WORK/fresh/$short"; do [ -d "$d" ] && seeds+=("$d"); done
  [ "${DICT[$name]}" != "-" ] && flags+=("-dict=$HERE/dict/${DICT[$name]}")
  local start rc
  start=$(date +%s.%N)
  # The first folder takes the new inputs; the seed folders are only read.
  "$BIN/$name" "$limit" -max_len="${MAXLEN[$name]}" -timeout=30 -print_final_stats=1 \
      -artifact_prefix="$WORK/artifacts-$name/" "${flags[@]}" "$corpus" "${seeds[@]}" \
      >"$WORK/$name.log" 2>&1
  rc=$?
  echo "$rc" > "$WORK/$name.rc"
  echo "$start $(date +%s.%N)" > "$WORK/$name.time"
}

# The summary line of a finished run, or its log's end and reproducers.
report() {
  local name="$1" rc runs seconds cov ft
  rc="$(cat "$WORK/$name.rc")"
  if [ "$rc" != 0 ]; then
    tail -n 60 "$WORK/$name.log"
    local keep="$BUILD/fuzz-artifacts-$name"
    mkdir -p "$keep" && cp "$WORK/artifacts-$name"/* "$keep"/ 2>/dev/null
    echo "== $name FAILED (exit $rc); reproducers kept in $keep" >&2
    return 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$WORK/$name.log" | tail -n 1)"
  read -r cov ft < <(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$WORK/$name.log" | tail -n 1 | awk '{print $2, $4}')
  seconds="$(awk '{printf "%.0f", $2 - $1}' "$WORK/$name.time")"
  echo "$name: ${runs:-?} inputs in ${seconds} s, cov ${cov:-?} ft ${ft:-?}"
}

if [ -n "$ONE" ]; then
  fuzz_one "$ONE" "$LIMIT" "${CORPUS:-$WORK/corpus-$ONE}"
  report "$ONE"
  exit $?
fi

# Every target: the budgets by weight, the longest started first, as many
# at once as there are lanes.
LANES="${KV_FUZZ_LANES:-$(nproc)}"
[ "$LANES" -gt 2 ] && [ -z "${KV_FUZZ_LANES:-}" ] && LANES=2
SUM=0
for n in "${NAMES[@]}"; do SUM=$((SUM + WEIGHT[$n])); done
declare -A BUDGET
for n in "${NAMES[@]}"; do
  b=$((TOTAL * LANES * WEIGHT[$n] / SUM))
  [ "$b" -lt 1 ] && b=1
  BUDGET[$n]=$b
done
echo "== ${#NAMES[@]} targets in about ${TOTAL}s, $LANES at a time:$(for n in "${NAMES[@]}"; do printf ' %s %ss' "${n%_fuzz}" "${BUDGET[$n]}"; done)"
mapfile -t ORDER < <(for n in "${NAMES[@]}"; do echo "${BUDGET[$n]} $n"; done | sort -rn -k1,1 | awk '{print $2}')
for n in "${ORDER[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$LANES" ]; do wait -n; done
  fuzz_one "$n" "-max_total_time=${BUDGET[$n]}" "$WORK/corpus-$n" &
done
wait
for n in "${NAMES[@]}"; do report "$n" || STATUS=1; done
exit $STATUS
