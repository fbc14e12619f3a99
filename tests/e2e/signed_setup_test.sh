#!/usr/bin/env bash
# A package prepared with --sign-prep and then signed for real with
# osslsigncode is still found by the stub under Wine; the same package
# signed without the preparation is not found by the reader (the control).
# Usage: signed_setup_test.sh KVPACK STUB.exe KVCTL.exe
set -euo pipefail
KVPACK="$1"
STUB="$2"
KVCTL="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Kavrix Test Signing" >/dev/null 2>&1
echo "product file" > readme.txt

sign() {  # in out
  osslsigncode sign -certs cert.pem -key key.pem -n "Kavrix test setup" -in "$1" -out "$2" >/dev/null
  osslsigncode verify -CAfile cert.pem -in "$2" >/dev/null || fail "signature of $2 does not verify"
}

# An agent package whose run log appears only when its trailer was read.
build() {  # out extra-options...
  local out="$1"; shift
  "$KVPACK" --stub "$STUB" --out "$out" --auto-update-program --agent-log \
    --agent-exe Agent.exe "$@" readme.txt >/dev/null
}

mkdir prepared plain
build prepared/unsigned.exe --sign-prep
sign prepared/unsigned.exe prepared/X_Agent.exe
build plain/unsigned.exe
sign plain/unsigned.exe plain/X_Agent.exe

size_unsigned=$(stat -c %s prepared/unsigned.exe)
size_signed=$(stat -c %s prepared/X_Agent.exe)
[ "$size_signed" -gt "$size_unsigned" ] || fail "signature added nothing"
"$KVPACK" --info prepared/X_Agent.exe | grep -qx "signed package end: $size_unsigned" \
  || fail "signed package end is not the prepared length"
"$KVPACK" --info prepared/X_Agent.exe | grep -qx "auto-update program: yes" || fail "flags lost"

# The X_ agent stays resident: once its run log shows it read its package,
# it is told to end and must have ended by the deadline.
(cd prepared && exec timeout 120 wine X_Agent.exe /signed) &
agent=$!
for _ in $(seq 600); do
  grep -q "CommandLine=.*/signed" prepared/X_Agent.log 2>/dev/null && break
  sleep 0.2
done
grep -q "CommandLine=.*/signed" prepared/X_Agent.log 2>/dev/null \
  || { kill "$agent" 2>/dev/null; fail "the prepared, signed stub did not find its package"; }
# The log line comes before the agent's window: ask until the window
# answers (kvctl's code 1 is "no agent runs" yet), within a deadline.
deadline=$((SECONDS + 60))
until timeout 30 wine "$KVCTL" --agent Agent.exe get 7 >/dev/null 2>&1; do
  [ "$SECONDS" -lt "$deadline" ] || { kill "$agent" 2>/dev/null; fail "the agent's window never answered"; }
  sleep 0.2
done
timeout 60 wine "$KVCTL" --agent Agent.exe stop >/dev/null || fail "the agent could not be told to stop"
wait "$agent" || fail "prepared stub did not end"
# The control: signed without preparation, the package is not found (the
# stub then reports the file as damaged and waits for the user's OK, which
# tests/e2e/setup_cut_test.cpp checks with a table of its own).
"$KVPACK" --info plain/X_Agent.exe | grep -qx "package: none found in plain/X_Agent.exe" \
  || fail "a package signed without preparation is still found"
echo "signed setup: package found through the signature ($size_unsigned of $size_signed bytes)"
