#!/usr/bin/env bash
# The demo: the whole life of a product shipped with the stub, under Wine on
# a virtual screen. Sample Notes 1.0 is built and installed by its setup
# (the sample engine, the agent, the update key); the 2.0 update is built,
# signed, described by kvpack update-info and served from 127.0.0.1; a check
# requested through kvctl lets the agent update the running product; the
# uninstall removes it all. Every visible step is saved as a picture in
# build/demo/, and a timeline of what happened is printed at the end.
# Every wait has a deadline; the demo ends non-zero when a step did not
# happen. Called by ./run demo, which has built out/ and prepared Wine (a
# fresh prefix) and the display. The publisher's commands are those of
# docs/publishing.md, run in build/demo/release.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$ROOT/out"
WORK="$ROOT/build/demo"
REL="$WORK/release"
SERVED="$WORK/server/notes"
START=$(date +%s.%N)
TOKEN="sample-notes-update-token"

rm -rf "$WORK"
mkdir -p "$REL" "$SERVED"
: >"$WORK/timeline.txt"

elapsed() { echo "$(date +%s.%N) $START" | awk '{printf "%6.1f", $1 - $2}'; }
# A line of the timeline, as it happens.
event() { printf '%s s  %s\n' "$(elapsed)" "$*" | tee -a "$WORK/timeline.txt"; }
fail() {
  event "FAILED: $*"
  echo "== the demo did not complete: $*" >&2
  exit 1
}
# wait_for WHAT SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local what="$1" secs="$2"
  shift 2
  local end=$((SECONDS + secs))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || fail "$what (waited $secs s)"
    sleep 0.2
  done
}
# A publisher's command, shown as in docs/publishing.md, run in the
# release folder.
publish() {
  echo "   \$ $*" | sed -e "s|$OUT/|out/|g" -e "s|$ROOT/||g"
  (cd "$REL" && "$@") >"$WORK/last-command.txt" 2>&1 || { cat "$WORK/last-command.txt" >&2; fail "$1 ${2:-}"; }
  sed 's/^/     /' "$WORK/last-command.txt"
}
# The prefix's view of the product's folder (the 32-bit program folder).
TARGET_WIN='C:\Program Files (x86)\Sample Notes'
TARGET="$WINEPREFIX/drive_c/Program Files (x86)/Sample Notes"

# --- pictures: a window found by its title on the virtual screen ------------
viewable() { xwininfo -name "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# shot FILE TITLE SECONDS: waits for the window, lets it paint, saves it.
shot() {
  local file="$1" title="$2" secs="$3"
  wait_for "the window \"$title\"" "$secs" viewable "$title"
  sleep 0.3
  local info x y w h
  info="$(xwininfo -name "$title")"
  x=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
  w=$(awk '/Width:/ {print $NF}' <<<"$info")
  h=$(awk '/Height:/ {print $NF}' <<<"$info")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$WORK/$file"
  event "picture: build/demo/$file ($title)"
}

# --- what runs beside the demo: trace viewer, update server ----------------
VIEWER=""
SERVER=""
CONTROL=""
cleanup() {
  [ -n "$CONTROL" ] && python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$CONTROL/stop', timeout=5)" 2>/dev/null || true
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null || true
  [ -n "$VIEWER" ] && kill "$VIEWER" 2>/dev/null || true
}
trap cleanup EXIT

# No window manager runs on the virtual screen: Wine draws the captions, with
# its own fonts (which it does not find by itself when run through qemu).
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
FONTS="$WINEPREFIX/drive_c/windows/Fonts"
if [ -d /usr/share/wine/fonts ] && [ ! -f "$FONTS/marlett.ttf" ]; then
  mkdir -p "$FONTS"
  cp /usr/share/wine/fonts/*.ttf "$FONTS/"
fi

wine "$OUT/tools/kvtrace.exe" --out "$(winepath -w "$WORK/trace.txt")" --ready "$(winepath -w "$WORK/viewer.ready")" \
  --seconds 600 </dev/null >/dev/null 2>&1 &
VIEWER=$!
python3 "$ROOT/tests/servers/kvhttpd.py" --root "$WORK/server" --ready "$WORK/server.ready" --log "$WORK/server.log" \
  --lifetime 600 --lease-wait 600 &
SERVER=$!
wait_for "the trace viewer" 60 test -e "$WORK/viewer.ready"
wait_for "the update server" 30 test -e "$WORK/server.ready"
PORT=$(sed -n 's/^port=//p' "$WORK/server.ready")
CONTROL=$(sed -n 's/^control=//p' "$WORK/server.ready")
URL="http://127.0.0.1:$PORT/notes"
event "update server on $URL, trace viewer listening"

trace_has() { tr -d '\r' <"$WORK/trace.txt" 2>/dev/null | grep -qF -- "$1"; }
agent_log() { tr -d '\r' <"$TARGET/X_NotesAgent.log" 2>/dev/null; }
agent_log_has() { agent_log | grep -qF -- "$1"; }
engine_exit() { tr -d '\r' <"$WORK/trace.txt" | grep -F ' sampleengine: exit code ' | sed -n "${1}p" | sed 's/.*exit code //'; }
kvctl() { wine "$OUT/tools/kvctl.exe" --agent NotesAgent.exe "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# Whether no process's command line matches the pattern.
not_running() { ! pgrep -f "$1" >/dev/null; }

# --- 1. the first release -----------------------------------------------------
echo "== Sample Notes 1.0: the key, the setup with the agent and the update key"
publish "$OUT/kvpack" keygen --out notes.key
publish "$OUT/kvpack" --stub "$OUT/stub.exe" --out SampleNotes-1.0-Setup.exe \
  --engine "$OUT/tools/sampleengine.exe" --lang-ini "$ROOT/sample/notes/languages.ini" \
  --install-agent --agent-exe NotesAgent.exe --agent-log --update-url "$URL" --info-file notes.info \
  --update-token "$TOKEN" --update-key notes.key.pub \
  "$ROOT/sample/notes/release-1.0" "$OUT/sample/notes-1.0/SampleNotes.exe"
event "built SampleNotes-1.0-Setup.exe ($(stat -c %s "$REL/SampleNotes-1.0-Setup.exe") bytes)"

echo "== installing Sample Notes 1.0"
(cd "$REL" && exec wine SampleNotes-1.0-Setup.exe </dev/null >/dev/null 2>&1) &
SETUP=$!
shot 01-setup-1.0.png "Sample Notes 1.0.0.0 Setup" 90
wait_for "the end of the setup" 90 bash -c "! kill -0 $SETUP 2>/dev/null"
set +e
wait "$SETUP"
CODE=$?
set -e
[ "$CODE" = 0 ] || fail "the setup ended with exit code $CODE"
event "setup ended: exit code $CODE (engine: exit code $(engine_exit 1))"
shot 02-notes-1.0.png "Sample Notes 1.0" 60
trace_has "Sample Notes 1.0.0.0 started: $TARGET_WIN\\SampleNotes.exe" || fail "Sample Notes 1.0 does not run from $TARGET_WIN"
# The process list, which the end of the demo reads to see that nothing of
# the product runs any more, sees it now.
not_running 'Sample Notes\\SampleNotes\.exe' && fail "the host's process list does not show Sample Notes"
event "Sample Notes 1.0.0.0 runs from $TARGET_WIN"
for f in SampleNotes.exe readme.txt tips.txt NotesAgent.exe Uninstall.exe Uninstall.ini notes.original; do
  [ -f "$TARGET/$f" ] || fail "$f is not installed"
done
event "installed: $(cd "$TARGET" && ls | tr '\n' ' ')"
wait_for "the resident agent" 60 bash -c "[ \"\$(wine '$OUT/tools/kvctl.exe' --agent NotesAgent.exe get 4 </dev/null 2>/dev/null | tr -d '\r')\" = 1000000 ]"
BEFORE=$(kvctl get 4)
AGENT1=$(kvctl find | awk '{print $2}')
event "agent resident: X_NotesAgent.exe (process $AGENT1), installed version $BEFORE (1.0.0.0)"

# --- 2. the update ------------------------------------------------------------
echo "== Sample Notes 2.0: the update setup, signed, its .info, uploaded and checked"
publish "$OUT/kvpack" --stub "$OUT/stub.exe" --out NotesUpdate-2.0.exe \
  --engine "$OUT/tools/sampleengine.exe" --lang-ini "$ROOT/sample/notes/languages.ini" \
  --agent-exe NotesAgent.exe --agent-log --update-url "$URL" --info-file notes.info \
  --update-token "$TOKEN" --update-key notes.key.pub \
  "$ROOT/sample/notes/release-2.0" "$OUT/sample/notes-2.0/SampleNotes.exe"
publish "$OUT/kvpack" sign NotesUpdate-2.0.exe --key notes.key
publish "$OUT/kvpack" update-info --setup NotesUpdate-2.0.exe --version 2.0.0.0 --url "$URL" --out notes.info \
  --program-name "Sample Notes" --running-process '<InstallDir>\SampleNotes.exe' --shutdown close --restart \
  --key notes.key
publish "$OUT/kvpack" verify NotesUpdate-2.0.exe notes.info --key notes.key.pub
publish cp NotesUpdate-2.0.exe NotesUpdate-2.0.exe.sig notes.info notes.info.sig "$SERVED/"
publish "$OUT/kvpack" update-info --check "$SERVED/notes.info" --installed 1.0.0.0 --key notes.key.pub
SIZE=$(stat -c %s "$REL/NotesUpdate-2.0.exe")
event "published 2.0.0.0: NotesUpdate-2.0.exe ($SIZE bytes) and notes.info, signed"

echo "== asking the agent to check now"
kvctl set 31 1 >/dev/null || fail "kvctl could not reach the agent"
event "check requested: kvctl --agent NotesAgent.exe set 31 1"
# The agent's steps, as its run log shows them, while the update runs.
declare -A SEEN=()
note() {  # KEY TEXT: an event once; SEEN[KEY] keeps when it was seen
  [ -n "${SEEN[$1]:-}" ] && return 0
  SEEN[$1]=$(elapsed)
  event "$2"
}
follow_agent() {
  agent_log_has "Download START: $URL\\notes.info" && note probe "agent probe: $URL/notes.info (and notes.info.sig)"
  local decision
  decision=$(agent_log | grep -o 'GetOkToPerformAU = .*' | tail -1 || true)
  [ -n "$decision" ] && note decision "agent decision: $decision"
  agent_log_has "Download START: $URL\\NotesUpdate-2.0.exe" && note dl-start "download started: NotesUpdate-2.0.exe, $SIZE bytes"
  agent_log_has "Download END:   $URL/NotesUpdate-2.0.exe" && note dl-end "download ended: $SIZE bytes in $(echo "$(elapsed) ${SEEN[dl-start]:-0}" | awk '{printf "%.1f", $1 - $2}') s (its signature is checked before anything runs)"
  local method
  method=$(agent_log | grep -o 'Method: .*' | tail -1 || true)
  [ -n "$method" ] && note shutdown "shut-down of 1.0: ${method#Method: }"
  trace_has "Sample Notes 1.0.0.0 closed" && note closed "Sample Notes 1.0.0.0 closed"
  viewable "Sample Notes 2.0.0.0 Update" && [ -z "${SEEN[shot3]:-}" ] && { SEEN[shot3]=1; shot 03-update-2.0.png "Sample Notes 2.0.0.0 Update" 5; }
  [ -n "$(engine_exit 2)" ] && note setup "update setup ended: exit code $(engine_exit 2)"
  agent_log_has "PerformAutoUpdate() - END    Result=" && note result "agent: $(agent_log | grep -o 'PerformAutoUpdate() - END.*' | tail -1)"
  trace_has "Sample Notes 2.0.0.0 started: $TARGET_WIN\\SampleNotes.exe"
}
wait_for "the update to Sample Notes 2.0" 150 follow_agent
[ -n "${SEEN[shot3]:-}" ] || fail "the update's window was never seen"
[ "$(engine_exit 2)" = 0 ] || fail "the update setup ended with exit code $(engine_exit 2)"
event "Sample Notes 2.0.0.0 started again by the agent"
shot 04-notes-2.0.png "Sample Notes 2.0" 60
restarted() {
  local pid
  pid=$(kvctl find | awk '{print $2}')
  [ -n "$pid" ] && [ "$pid" != "$AGENT1" ] && [ "$(kvctl get 4)" = 2000000 ]
}
wait_for "the agent's restart" 90 restarted
event "agent restarted (process $(kvctl find | awk '{print $2}')), installed version $BEFORE -> $(kvctl get 4) (2.0.0.0)"
for f in whatsnew.txt; do [ -f "$TARGET/$f" ] || fail "the update did not install $f"; done
[ ! -e "$TARGET/tips.txt" ] || fail "the update left tips.txt"
event "installed now: $(cd "$TARGET" && ls | grep -v '^X_' | tr '\n' ' ')"
cp "$TARGET/X_NotesAgent.log" "$WORK/agent.log"

# --- 3. the uninstall ---------------------------------------------------------
echo "== uninstalling, as the system's list of programs does"
ENTRY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sample Notes'
UNINSTALL=$(wine reg query "$ENTRY" /v UninstallString /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
[ -n "$UNINSTALL" ] || fail "no uninstall entry"
VERSION=$(wine reg query "$ENTRY" /v DisplayVersion /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
event "uninstall entry: Sample Notes $VERSION, $UNINSTALL"
PROGRAM=${UNINSTALL#\"}
PROGRAM=${PROGRAM%%\"*}
(exec wine "$PROGRAM" /uninstall </dev/null >/dev/null 2>&1) &
UNPID=$!
shot 05-uninstall.png "Sample Notes 2.0.0.0 Uninstall" 60
wait_for "the end of the uninstall" 90 bash -c "! kill -0 $UNPID 2>/dev/null"
[ "$(engine_exit 3)" = 0 ] || fail "the uninstall ended with exit code $(engine_exit 3)"
REMOVED=$(tr -d '\r' <"$WORK/trace.txt" | sed -n 's/.* sampleengine: removed //p' | tr '\n' ';' | sed 's/;$//; s/;/, /g')
event "uninstall ended: exit code 0; removed $REMOVED; Uninstall.exe and the folder once it had ended"
wait_for "the product's folder to go" 60 test ! -e "$TARGET"
wine reg query "$ENTRY" /reg:32 >/dev/null 2>&1 && fail "the uninstall entry is still there"
for p in 'SampleNotes\.exe' '(X_)?NotesAgent\.exe' 'Uninstall\.exe'; do
  wait_for "the end of $p" 30 not_running "Sample Notes\\\\$p"
done
event "nothing left: no folder, no uninstall entry, no Sample Notes, agent or uninstaller process"

echo
echo "== timeline (seconds since the demo began; also in build/demo/timeline.txt)"
cat "$WORK/timeline.txt"
echo "== pictures: $(cd "$WORK" && ls ./*.png | tr '\n' ' ')"
echo "== the demo completed in $(elapsed | tr -d ' ') s"
