#!/usr/bin/env python3
"""Test certificates for the test HTTPS server, made with the openssl tool.

Two authorities, each with a server certificate for the DNS name
"localhost" (WinINet under Wine matches DNS names, not IP addresses):

  ca.pem            the test authority; the Windows tests install it into
                    the prefix's root store
  server.pem/.key   "localhost", issued by ca.pem
  untrusted-ca.pem  an authority that is never installed anywhere
  untrusted.pem/.key  "localhost", issued by untrusted-ca.pem
  server-chain.pem, untrusted-chain.pem
                    each server certificate followed by its authority, as
                    the server sends them: a client that lacks the
                    authority then sees an untrusted root rather than a
                    chain it cannot complete

The set is made once into a folder of the build tree and made anew when a
file is missing or a certificate ends within two days. Each authority's
name carries the time it was made, so that an authority left in a
long-lived prefix from an earlier set never stands in for the current one.

Usage: testcerts.py FOLDER   (prints the folder when the set is ready)
"""
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

FILES = ("ca.pem", "server.pem", "server.key", "server-chain.pem",
         "untrusted-ca.pem", "untrusted.pem", "untrusted.key", "untrusted-chain.pem")
OPENSSL_TIMEOUT_S = 60
DAYS = "30"
OPENSSL = shutil.which("openssl") or "/usr/bin/openssl"


def _openssl(args, cwd):
    subprocess.run([OPENSSL] + args, cwd=cwd, check=True, timeout=OPENSSL_TIMEOUT_S,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _still_valid(folder):
    if not all(os.path.isfile(os.path.join(folder, f)) for f in FILES):
        return False
    for cert in ("ca.pem", "server.pem", "untrusted-ca.pem", "untrusted.pem"):
        check = subprocess.run([OPENSSL, "x509", "-checkend", str(2 * 86400), "-noout",
                                "-in", os.path.join(folder, cert)],
                               timeout=OPENSSL_TIMEOUT_S, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if check.returncode != 0:
            return False
    return True


def _make_pair(work, ca_name, ca_title, leaf_name):
    _openssl(["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", DAYS,
              "-keyout", ca_name + ".key", "-out", ca_name + ".pem", "-subj", "/CN=" + ca_title,
              "-addext", "basicConstraints=critical,CA:TRUE",
              "-addext", "keyUsage=critical,keyCertSign,cRLSign"], work)
    _openssl(["req", "-newkey", "rsa:2048", "-nodes", "-sha256",
              "-keyout", leaf_name + ".key", "-out", leaf_name + ".csr", "-subj", "/CN=localhost"], work)
    ext = os.path.join(work, leaf_name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost\n"
                "basicConstraints=critical,CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectKeyIdentifier=hash\n"
                "authorityKeyIdentifier=keyid,issuer\n")
    _openssl(["x509", "-req", "-sha256", "-days", DAYS, "-in", leaf_name + ".csr",
              "-CA", ca_name + ".pem", "-CAkey", ca_name + ".key", "-set_serial",
              str(int.from_bytes(os.urandom(8), "big")), "-out", leaf_name + ".pem",
              "-extfile", leaf_name + ".ext"], work)
    with open(os.path.join(work, leaf_name + "-chain.pem"), "w") as chain:
        for name in (leaf_name, ca_name):
            with open(os.path.join(work, name + ".pem")) as part:
                chain.write(part.read())


def ensure_certs(folder):
    """Makes the set in `folder` unless a valid one is there; returns the folder."""
    folder = os.path.abspath(folder)
    parent = os.path.dirname(folder)
    os.makedirs(parent, exist_ok=True)
    # One maker at a time; a server that waited finds the set made.
    with open(os.path.join(parent, ".testcerts.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if _still_valid(folder):
            return folder
        work = tempfile.mkdtemp(prefix=".certs-", dir=parent)
        try:
            stamp = time.strftime("%Y%m%d-%H%M%S") + "-" + os.urandom(3).hex()
            _make_pair(work, "ca", "Kavrix Test CA " + stamp, "server")
            _make_pair(work, "untrusted-ca", "Kavrix Untrusted Test CA " + stamp, "untrusted")
            shutil.rmtree(folder, ignore_errors=True)
            os.rename(work, folder)
            work = None
            return folder
        finally:
            if work:
                shutil.rmtree(work, ignore_errors=True)

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: testcerts.py FOLDER")
    print(ensure_certs(sys.argv[1]))
