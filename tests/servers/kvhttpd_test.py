#!/usr/bin/env python3
"""Host-side tests of the test HTTP(S) server: each mode on the wire,
keep-alive, the control port, TLS verification, and every way it ends.
The Windows tests cover the same server through WinINet under Wine."""
import http.client
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "kvhttpd.py")
DEADLINE_S = 30


def wait_for(condition, deadline_s=DEADLINE_S):
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def port_open(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


class Running:
    """A server started for one test, with a lease held unless told not to."""

    def __init__(self, folder, *extra, lease=True):
        self.folder = folder
        self.root = os.path.join(folder, "www")
        os.makedirs(self.root, exist_ok=True)
        ready = os.path.join(folder, "ready.txt")
        self.log = os.path.join(folder, "server.log")
        self.process = subprocess.Popen(
            [sys.executable, SERVER, "--root", self.root, "--ready", ready, "--log", self.log] + list(extra),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for(lambda: os.path.exists(ready) or self.process.poll() is not None):
            raise RuntimeError("no ready file")
        with open(ready) as f:
            values = dict(line.split("=", 1) for line in f.read().split())
        self.port, self.control = int(values["port"]), int(values["control"])
        self.lease = None
        if lease:
            self.lease = socket.create_connection(("127.0.0.1", self.control), timeout=DEADLINE_S)
            self.lease.sendall(b"GET /lease HTTP/1.0\r\n\r\n")
            got = b""
            while b"leased\n" not in got:
                piece = self.lease.recv(100)
                if not piece:
                    raise RuntimeError("lease refused")
                got += piece

    def control_get(self, target):
        with urllib.request.urlopen("http://127.0.0.1:%d%s" % (self.control, target), timeout=DEADLINE_S) as r:
            return r.read().decode()

    def add(self, path, data):
        full = os.path.join(self.root, path.lstrip("/"))
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)

    def ended(self, deadline_s=DEADLINE_S):
        try:
            self.process.wait(deadline_s)
            return True
        except subprocess.TimeoutExpired:
            return False

    def log_text(self):
        with open(self.log) as f:
            return f.read()

    def close(self):
        if self.lease:
            self.lease.close()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(DEADLINE_S)


class ServerTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kvhttpd-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self, *extra, lease=True):
        server = Running(os.path.join(self.folder, "s%d" % len(os.listdir(self.folder))), *extra, lease=lease)
        self.addCleanup(server.close)
        return server

    def raw(self, port, request):
        """The whole answer to one request on a fresh connection, read
        until the server closes it."""
        with socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_S) as s:
            s.sendall(request)
            data = b""
            while True:
                piece = s.recv(65536)
                if not piece:
                    return data
                data += piece

    def test_modes_on_one_keep_alive_connection(self):
        s = self.start()
        body = bytes(range(256)) * 20
        s.add("/f.bin", body)
        s.add("/sub/n.bin", b"no length")
        s.control_get("/rule?path=/stamped.bin&last_modified=Tue,%2015%20Nov%201994%2008:12:31%20GMT")
        s.add("/stamped.bin", b"x")
        s.control_get("/rule?path=/page.bin&error_page=1&status=200")
        s.add("/page.bin", b"not this")
        s.control_get("/rule?path=/trickle.bin&trickle_bytes=333&trickle_ms=1")
        s.add("/trickle.bin", body)
        c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=DEADLINE_S)
        c.request("GET", "/f.bin")
        r = c.getresponse()
        self.assertEqual((r.status, r.getheader("Content-Length"), r.read()), (200, str(len(body)), body))
        self.assertIsNotNone(r.getheader("Last-Modified"))
        c.request("HEAD", "/f.bin")
        r = c.getresponse()
        self.assertEqual((r.status, r.getheader("Content-Length"), r.read()), (200, str(len(body)), b""))
        c.request("GET", "/stamped.bin")
        r = c.getresponse()
        self.assertEqual((r.getheader("Last-Modified"), r.read()), ("Tue, 15 Nov 1994 08:12:31 GMT", b"x"))
        c.request("GET", "/page.bin")
        r = c.getresponse()
        page = r.read()
        self.assertEqual(r.status, 200)
        self.assertIn(b"<HTML><HEAD>\n<TITLE>404 Not Found</TITLE>", page)
        self.assertIsNone(r.getheader("Last-Modified"))
        c.request("GET", "/missing")
        r = c.getresponse()
        self.assertEqual(r.status, 404)
        self.assertIn(b"404 Not Found", r.read())
        c.request("GET", "/trickle.bin")
        r = c.getresponse()
        self.assertEqual(r.read(), body)
        c.request("GET", "//f.bin")
        self.assertEqual(c.getresponse().read(), body)
        c.close()
        self.assertEqual(s.control_get("/count?path=/f.bin"), "3\n")
        self.assertEqual(s.control_get("/count?path=/f.bin&method=HEAD"), "1\n")
        lines = s.control_get("/requests").splitlines()
        self.assertEqual(len(lines), 7)
        self.assertEqual(lines[-1].split("\t")[:2], ["GET", "//f.bin"])

    def test_no_length_and_early_close_end_the_connection(self):
        s = self.start()
        s.add("/n.bin", b"0123456789")
        s.add("/cut.bin", b"0123456789")
        s.control_get("/rule?path=/n.bin&length=0")
        s.control_get("/rule?path=/cut.bin&cut=4")
        # Keep-alive asked for, yet the server closes: the body's end.
        answer = self.raw(s.port, b"GET /n.bin HTTP/1.1\r\nHost: x\r\n\r\nGET /n.bin HTTP/1.1\r\nHost: x\r\n\r\n")
        head, _, rest = answer.partition(b"\r\n\r\n")
        self.assertNotIn(b"Content-Length", head)
        self.assertIn(b"Connection: close", head)
        self.assertEqual(rest, b"0123456789")
        answer = self.raw(s.port, b"GET /cut.bin HTTP/1.1\r\nHost: x\r\n\r\n")
        head, _, rest = answer.partition(b"\r\n\r\n")
        self.assertIn(b"Content-Length: 10", head)
        self.assertEqual(rest, b"0123")
        self.assertEqual(s.control_get("/count?path=/n.bin"), "1\n")

    def test_chunked_bodies_whole_and_cut_and_a_status_with_the_files_body(self):
        s = self.start()
        body = bytes(range(256)) * 40  # 10240 bytes: two whole pieces of 4096 and one of 2048
        for name in ("c.bin", "ct.bin", "ccut.bin", "e.bin"):
            s.add("/" + name, body)
        s.control_get("/rule?path=/c.bin&chunked=1")
        s.control_get("/rule?path=/ct.bin&chunked=1&trickle_bytes=1000&trickle_ms=1")
        s.control_get("/rule?path=/ccut.bin&chunked=1&cut=5000")
        s.control_get("/rule?path=/e.bin&status=500")
        s.add("/busy.bin", b"busy")
        s.control_get("/rule?path=/busy.bin&status=503&retry_after=120")
        # Chunked bodies keep the connection: both answers come on one.
        c = http.client.HTTPConnection("127.0.0.1", s.port, timeout=DEADLINE_S)
        for path in ("/c.bin", "/ct.bin"):
            c.request("GET", path)
            r = c.getresponse()
            self.assertEqual((r.status, r.getheader("Transfer-Encoding"), r.getheader("Content-Length")),
                             (200, "chunked", None), path)
            self.assertEqual(r.read(), body, path)
        c.request("GET", "/e.bin")
        r = c.getresponse()
        self.assertEqual((r.status, r.getheader("Content-Length"), r.read()), (500, str(len(body)), body))
        self.assertIsNone(r.getheader("Retry-After"))
        c.request("GET", "/busy.bin")
        r = c.getresponse()
        self.assertEqual((r.status, r.getheader("Retry-After"), r.read()), (503, "120", b"busy"))
        c.close()
        answer = self.raw(s.port, b"GET /c.bin HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        rest = answer.partition(b"\r\n\r\n")[2]
        self.assertTrue(rest.startswith(b"1000\r\n"), rest[:10])
        self.assertTrue(rest.endswith(b"\r\n800\r\n" + body[8192:] + b"\r\n0\r\n\r\n"))
        # Cut: the first 5000 bytes in pieces, no last chunk, then the end.
        answer = self.raw(s.port, b"GET /ccut.bin HTTP/1.1\r\nHost: x\r\n\r\n")
        head, _, rest = answer.partition(b"\r\n\r\n")
        self.assertIn(b"Connection: close", head)
        self.assertEqual(rest, b"1000\r\n" + body[:4096] + b"\r\n388\r\n" + body[4096:5000] + b"\r\n")

    def test_nothing_outside_the_folder(self):
        s = self.start()
        with open(os.path.join(s.folder, "secret.txt"), "w") as f:
            f.write("secret")
        os.symlink(os.path.join(s.folder, "secret.txt"), os.path.join(s.root, "link.txt"))
        for target in (b"/../secret.txt", b"/%2e%2e/secret.txt", b"/link.txt", b"/", b"/..%5csecret.txt"):
            answer = self.raw(s.port, b"GET " + target + b" HTTP/1.0\r\n\r\n")
            self.assertTrue(answer.startswith(b"HTTP/1.1 404 "), target)
            self.assertNotIn(b"secret", answer.partition(b"\r\n\r\n")[2].replace(b"secret.txt", b""), target)

    def test_listens_on_loopback_only(self):
        s = self.start()
        for port in (s.port, s.control):
            out = subprocess.run(["ss", "-Htln", "sport = :%d" % port], capture_output=True, text=True)
            if out.returncode != 0:
                self.skipTest("no ss tool")
            self.assertIn("127.0.0.1:%d" % port, out.stdout)

    def test_tls_chains(self):
        certs = os.path.join(self.folder, "certs")
        trusted = self.start("--tls", "trusted", "--cert-dir", certs)
        untrusted = self.start("--tls", "untrusted", "--cert-dir", certs)
        trusted.add("/s.bin", b"secure")
        context = ssl.create_default_context(cafile=os.path.join(certs, "ca.pem"))
        c = http.client.HTTPSConnection("localhost", trusted.port, context=context, timeout=DEADLINE_S)
        c.request("GET", "/s.bin")
        self.assertEqual(c.getresponse().read(), b"secure")
        # An early close over TLS ends the connection too.
        trusted.control_get("/rule?path=/s.bin&cut=3")
        c.request("GET", "/s.bin")
        with self.assertRaises(http.client.IncompleteRead) as short:
            c.getresponse().read()
        self.assertEqual(short.exception.partial, b"sec")
        c.close()
        # The name is "localhost", not the address.
        c = http.client.HTTPSConnection("127.0.0.1", trusted.port, context=context, timeout=DEADLINE_S)
        with self.assertRaises(ssl.SSLCertVerificationError):
            c.request("GET", "/s.bin")
        c.close()
        c = http.client.HTTPSConnection("localhost", untrusted.port, context=context, timeout=DEADLINE_S)
        with self.assertRaises(ssl.SSLCertVerificationError):
            c.request("GET", "/s.bin")
        c.close()
        self.assertEqual(untrusted.control_get("/count?path=/s.bin"), "0\n")

    def test_ends_on_stop_on_lease_end_without_lease_and_after_lifetime(self):
        stopped = self.start()
        self.assertEqual(stopped.control_get("/stop"), "stopping\n")
        leased = self.start()
        leased.lease.close()
        unleased = self.start("--lease-wait", "1", lease=False)
        aged = self.start("--lifetime", "2")
        for server, why in ((stopped, "stop requested"), (leased, "lease ended"),
                            (unleased, "no lease taken within 1 s"), (aged, "lifetime of 2 s reached")):
            self.assertTrue(server.ended(), why)
            self.assertEqual(server.process.returncode, 0, why)
            self.assertIn("stopping: " + why, server.log_text())
            self.assertFalse(port_open(server.port), why)

    def test_a_trickle_stops_with_the_server(self):
        s = self.start()
        s.add("/slow.bin", b"z" * 100000)
        s.control_get("/rule?path=/slow.bin&trickle_bytes=1&trickle_ms=50")
        with socket.create_connection(("127.0.0.1", s.port), timeout=DEADLINE_S) as c:
            c.sendall(b"GET /slow.bin HTTP/1.1\r\nHost: x\r\n\r\n")
            self.assertTrue(c.recv(100).startswith(b"HTTP/1.1 200"))
            s.control_get("/stop")
            self.assertTrue(s.ended())


if __name__ == "__main__":
    unittest.main()
