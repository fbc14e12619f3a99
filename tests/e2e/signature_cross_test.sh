#!/usr/bin/env bash
# Signatures cross between the two builders and openssl: the native kvpack
# (libcrypto) and the Windows kvpack.exe under Wine (CNG, the verifier the
# agent uses) each check what the other and openssl signed, and each
# refuses a tampered file, a tampered signature and another key's work.
# Usage: signature_cross_test.sh KVPACK KVPACK.exe STUB.exe
set -euo pipefail
KVPACK="$1"
KVPACK_WIN="$2"
STUB="$3"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
win() { timeout 120 wine "$KVPACK_WIN" "$@"; }
# A verify command must exit with status $1 and say so: 0 "signature
# good" for every file, 1 "NOT signed" for one (so a program that did not
# run at all cannot pass).
expect() {
  local want="$1"; shift
  local got=0
  "$@" >out.log 2>&1 || got=$?
  [ "$got" -eq "$want" ] || { cat out.log >&2; fail "$* exited $got, not $want"; }
  if [ "$want" -eq 0 ]; then
    grep -q ': signature good' out.log && ! grep -q 'NOT signed' out.log || { cat out.log >&2; fail "$*: not all good"; }
  else
    grep -q 'NOT signed' out.log || { cat out.log >&2; fail "$*: no refusal reported"; }
  fi
}

# Changes the byte at offset $2 of file $1 into another (all its bits
# flipped): writing a fixed byte would leave a random file as it was once
# in 256 runs.
flip_byte() {
  local byte
  byte="$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')"
  [ -n "$byte" ] || fail "$1 has no byte at $2"
  printf "\\$(printf '%03o' $((byte ^ 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

head -c 300000 /dev/urandom > Setup.exe
printf '[Version]\r\nVersionNew=2\r\n' > App.info

# Keys from all three.
"$KVPACK" keygen --out native.key >/dev/null
win keygen --out win.key >/dev/null
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out ossl.key 2>/dev/null
openssl pkey -in ossl.key -pubout -out ossl.key.pub
[ "$(stat -c %a native.key)" = 600 ] || fail "native private key is not owner-only"

# Native signs, Windows and openssl check.
"$KVPACK" sign Setup.exe App.info --key native.key >/dev/null
expect 0 win verify Setup.exe App.info --key native.key.pub
"$KVPACK" sign Setup.exe --key native.key --der >/dev/null
openssl dgst -sha256 -verify native.key.pub -signature Setup.exe.sig.der Setup.exe >/dev/null \
  || fail "openssl refuses the native signature"

# Windows signs, native and openssl check.
win sign Setup.exe App.info --key win.key >/dev/null
expect 0 "$KVPACK" verify Setup.exe App.info --key win.key.pub
win sign Setup.exe --key win.key --der >/dev/null
openssl dgst -sha256 -verify win.key.pub -signature Setup.exe.sig.der Setup.exe >/dev/null \
  || fail "openssl refuses the Windows signature"
# openssl reads the private key the Windows builder wrote.
openssl pkey -in win.key -pubout | cmp -s - win.key.pub || fail "openssl reads another key from win.key"

# openssl signs, both check (the DER form), and both builders sign with
# openssl's key file.
openssl dgst -sha256 -sign ossl.key -out Setup.exe.sig.der Setup.exe
expect 0 "$KVPACK" verify Setup.exe --key ossl.key.pub --der
expect 0 win verify Setup.exe --key ossl.key.pub --der
win sign Setup.exe --key ossl.key >/dev/null
expect 0 "$KVPACK" verify Setup.exe --key ossl.key.pub

# Refusals on both sides: another key, a tampered signature, a tampered file.
"$KVPACK" sign Setup.exe --key native.key >/dev/null
expect 1 win verify Setup.exe --key win.key.pub
expect 1 "$KVPACK" verify Setup.exe --key win.key.pub
cp Setup.exe.sig good.sig
flip_byte Setup.exe.sig 40
cmp -s good.sig Setup.exe.sig && fail "the signature was not changed"
expect 1 win verify Setup.exe --key native.key.pub
expect 1 "$KVPACK" verify Setup.exe --key native.key.pub
cp good.sig Setup.exe.sig
expect 0 win verify Setup.exe --key native.key.pub
cp Setup.exe signed.exe
flip_byte Setup.exe 150000
cmp -s signed.exe Setup.exe && fail "the file was not changed"
expect 1 win verify Setup.exe --key native.key.pub
expect 1 "$KVPACK" verify Setup.exe --key native.key.pub

# A package carries the key: both builders write the same field.
"$KVPACK" --stub "$STUB" --out n.exe --update-key win.key.pub App.info >/dev/null
win --stub "$STUB" --out w.exe --update-key win.key.pub App.info >/dev/null
key_native="$("$KVPACK" --info n.exe | sed -n 's/^update key: //p')"
key_win="$("$KVPACK" --info w.exe | sed -n 's/^update key: //p')"
[ "${#key_native}" -eq 128 ] || fail "no update key in the native builder's package: $key_native"
[ "$key_native" = "$key_win" ] || fail "update keys differ: $key_native / $key_win"
# Two keys: the same list from both, in the order given.
"$KVPACK" --stub "$STUB" --out n1.exe --update-key native.key.pub App.info >/dev/null
key_other="$("$KVPACK" --info n1.exe | sed -n 's/^update key: //p')"
"$KVPACK" --stub "$STUB" --out n2.exe --update-key win.key.pub --update-key native.key.pub App.info >/dev/null
win --stub "$STUB" --out w2.exe --update-key win.key.pub --update-key native.key.pub App.info >/dev/null
keys_native="$("$KVPACK" --info n2.exe | sed -n 's/^update key [12]: //p' | paste -sd,)"
keys_win="$(win --info w2.exe | tr -d '\r' | sed -n 's/^update key [12]: //p' | paste -sd,)"
[ "$keys_native" = "$key_native,$key_other" ] || fail "not the two keys in order: $keys_native"
[ "$keys_native" = "$keys_win" ] || fail "update key lists differ: $keys_native / $keys_win"
echo "signature cross test: native, Windows and openssl agree"
