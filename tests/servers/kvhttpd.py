#!/usr/bin/env python3
"""The test HTTP(S) server: serves one folder on 127.0.0.1 with behaviours
set per path, counts the requests, and always ends by itself.

Usage:
  kvhttpd.py --root DIR --ready FILE [--log FILE] [--lifetime S]
             [--lease-wait S] [--tls trusted|untrusted --cert-dir DIR]

Two listeners, both on 127.0.0.1 and on ports the system chose:
  the content port   serves --root (http, or https with --tls)
  the control port   plain http, for the test only (below)
When both listen, FILE is written (atomically) with the lines
"port=N", "control=N" and "pid=N".

Content: GET and HEAD of the files under --root. Repeated slashes count as
one; "." and ".." segments, folders and missing files get the HTML 404
page with status 404. Every response has Last-Modified (the file's time)
and Content-Length unless a rule says otherwise; a status the rule sets
goes with the file's own bytes as its body (a 500 with a body and a
length, say). HTTP/1.1 with
keep-alive; a response without length closes the connection.

Rules, one per path, set through the control port (fields as query
parameters; a field not given keeps its default):
  status=N          status code (default 200, or 404 with error_page)
  length=0          no Content-Length: the body ends when the connection
                    closes
  last_modified=T   this Last-Modified text; empty: no such header
  error_page=1      the body is the HTML 404 page instead of the file
  chunked=1         the body in chunked transfer coding, without a
                    Content-Length (in pieces of trickle_bytes when set,
                    else of 4096 bytes), ended by the last chunk
  cut=N             only the first N bytes of the body, then the
                    connection closes (the length still announces all;
                    a chunked body goes without its last chunk)
  trickle_bytes=N, trickle_ms=T
                    the body goes out N bytes at a time, T ms apart
  retry_after=T     a Retry-After header with this text (with status=503,
                    a server that asks its clients to come back later)

Control port (GET; answers are plain text):
  /rule?path=P&...  sets the rule of P (replacing an earlier one)
  /reset            forgets rules, counts and the request log
  /count?path=P[&method=M]   requests of P received so far (of method M)
  /requests         one line per request received: method, raw target
                    and User-Agent, separated by tabs
  /lease            the owner's lifeline: answered with "leased" and held
                    open; the server ends when the owner closes it or
                    ends (the system closes its sockets)
  /stop             ends the server

The server ends at the latest after --lifetime seconds (default 300,
at most 3600), after --lease-wait seconds (default 60) without a lease,
or when a lease taken ends.
"""
import argparse
import email.utils
import html
import http.server
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import testcerts  # noqa: E402

MAX_LIFETIME_S = 3600
CONNECTION_TIMEOUT_S = 30  # an idle connection's limit


class State:
    """Rules, counts and the request log, shared by all handler threads."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.rules = {}
        self.counts = {}
        self.requests = []
        self.stopping = threading.Event()

    def record(self, method, target, path, agent):
        with self.lock:
            self.counts[(method, path)] = self.counts.get((method, path), 0) + 1
            self.requests.append("%s\t%s\t%s" % (method, target, agent))

    def count(self, path, method):
        with self.lock:
            return sum(n for (m, p), n in self.counts.items() if p == path and (not method or m == method))

    def rule(self, path):
        with self.lock:
            return dict(self.rules.get(path, {}))


def normalize_path(target):
    """The request target's path, decoded, with repeated slashes as one;
    None when it has "." or ".." segments."""
    path = urllib.parse.unquote(urllib.parse.urlsplit(target).path)
    segments = [s for s in path.split("/") if s]
    if any(s in (".", "..") or "\\" in s or "\0" in s for s in segments):
        return None
    return "/" + "/".join(segments)


def error_page(path):
    return ('<!DOCTYPE HTML PUBLIC "-//IETF//DTD HTML 2.0//EN">\n'
            "<HTML><HEAD>\n<TITLE>404 Not Found</TITLE>\n</HEAD><BODY>\n"
            "<H1>Not Found</H1>\n<P>The requested URL %s was not found on this server.</P>\n"
            "</BODY></HTML>\n" % html.escape(path)).encode("ascii", "replace")


class ContentHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "kvhttpd/1"
    timeout = CONNECTION_TIMEOUT_S
    state = None  # set on the subclass made for each server

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        sys.stderr.write("%s %s\n" % (self.log_date_time_string(), format % args))

    def do_HEAD(self):
        self.respond(head=True)

    def do_GET(self):
        self.respond(head=False)

    def respond(self, head):
        st = self.state
        path = normalize_path(self.path)
        st.record(self.command, self.raw_target(), path if path is not None else self.path,
                  self.headers.get("User-Agent", ""))
        self.discard_request_body()
        rule = st.rule(path) if path is not None else {}

        body, mtime = None, None
        if path is not None and not rule.get("error_page"):
            full = os.path.realpath(os.path.join(st.root, path.lstrip("/")))
            inside = full == st.root or full.startswith(st.root + os.sep)
            if inside and os.path.isfile(full):
                with open(full, "rb") as f:
                    body = f.read()
                mtime = os.path.getmtime(full)
        status = rule.get("status", 200 if body is not None else 404)
        if body is None:
            body = error_page(path if path is not None else self.path)

        self.send_response(status)
        self.send_header("Content-Type", "text/html" if body.startswith(b"<!DOCTYPE HTML") else "application/octet-stream")
        if "last_modified" in rule:
            if rule["last_modified"]:
                self.send_header("Last-Modified", rule["last_modified"])
        elif mtime is not None:
            self.send_header("Last-Modified", email.utils.formatdate(mtime, usegmt=True))
        if "retry_after" in rule:
            self.send_header("Retry-After", rule["retry_after"])
        chunked = rule.get("chunked", False)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif rule.get("length", True):
            self.send_header("Content-Length", str(len(body)))
        else:
            self.close_connection = True
        cut = rule.get("cut")
        if cut is not None:
            body = body[:cut]
            self.close_connection = True
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        if head:
            return
        step, pause_ms = rule.get("trickle_bytes", 0), rule.get("trickle_ms", 0)
        try:
            if chunked:
                self.send_chunked(body, step if step > 0 else 4096, pause_ms, last=cut is None)
            else:
                self.send_body(body, step, pause_ms)
        except OSError:
            self.close_connection = True  # the client went away

    def send_body(self, body, step, pause_ms):
        if step <= 0:
            self.wfile.write(body)
            return
        self.wfile.flush()
        for at in range(0, len(body), step):
            if at and self.state.stopping.wait(pause_ms / 1000.0):
                self.close_connection = True
                return
            self.wfile.write(body[at:at + step])
            self.wfile.flush()

    def send_chunked(self, body, step, pause_ms, last):
        """The body as chunks of `step` bytes, `pause_ms` apart, then the
        last (empty) chunk unless `last` is false."""
        for at in range(0, len(body), step):
            if at and pause_ms and self.state.stopping.wait(pause_ms / 1000.0):
                self.close_connection = True
                return
            piece = body[at:at + step]
            self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if pause_ms:
                self.wfile.flush()
        if last:
            self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def raw_target(self):
        # As sent: the base class folds a leading "//" of self.path into "/".
        words = self.requestline.split()
        return words[1] if len(words) >= 2 else self.path

    def discard_request_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        while length > 0:
            chunk = self.rfile.read(min(length, 65536))
            if not chunk:
                break
            length -= len(chunk)

    def do_other(self):
        self.state.record(self.command, self.raw_target(), normalize_path(self.path) or self.path,
                          self.headers.get("User-Agent", ""))
        self.discard_request_body()
        self.send_response(405)
        self.send_header("Allow", "GET, HEAD")
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_POST = do_PUT = do_DELETE = do_OPTIONS = do_other


RULE_FIELDS = {
    "status": int, "length": lambda v: v != "0", "last_modified": str,
    "error_page": lambda v: v != "0", "cut": int, "trickle_bytes": int, "trickle_ms": int,
    "chunked": lambda v: v != "0", "retry_after": str,
}


class ControlHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "kvhttpd-control/1"
    timeout = CONNECTION_TIMEOUT_S
    state = None
    owner = None  # the Server, for /stop and /lease

    def log_message(self, format, *args):  # noqa: A002
        sys.stderr.write("%s control %s\n" % (self.log_date_time_string(), format % args))

    def reply(self, status, text):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        st = self.state
        parts = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
        if parts.path == "/rule":
            path = normalize_path(query.pop("path", ""))
            try:
                rule = {k: RULE_FIELDS[k](v) for k, v in query.items()}
            except (KeyError, ValueError) as e:
                return self.reply(400, "bad rule field %s\n" % e)
            if rule.get("error_page") and "status" not in rule:
                rule["status"] = 404
            if path is None:
                return self.reply(400, "bad path\n")
            with st.lock:
                st.rules[path] = rule
            return self.reply(200, "ok\n")
        if parts.path == "/reset":
            with st.lock:
                st.rules.clear()
                st.counts.clear()
                st.requests.clear()
            return self.reply(200, "ok\n")
        if parts.path == "/count":
            path = normalize_path(query.get("path", ""))
            return self.reply(200, "%d\n" % (st.count(path, query.get("method", "")) if path else 0))
        if parts.path == "/requests":
            with st.lock:
                lines = list(st.requests)
            return self.reply(200, "".join(line + "\n" for line in lines))
        if parts.path == "/stop":
            self.reply(200, "stopping\n")
            self.owner.stop("stop requested")
            return None
        if parts.path == "/lease":
            return self.hold_lease()
        return self.reply(404, "unknown control request\n")

    def hold_lease(self):
        self.owner.lease_taken.set()
        self.wfile.write(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nleased\n")
        self.wfile.flush()
        self.connection.settimeout(1.0)
        while not self.state.stopping.is_set():
            try:
                if not self.connection.recv(4096):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        self.owner.stop("lease ended")


class LoopbackServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, handler, tls_context):
        super().__init__(address, handler)
        self.tls_context = tls_context

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread, so that a
        # client that stalls in it holds up no other.
        if self.tls_context is None:
            super().finish_request(request, client_address)
            return
        request.settimeout(CONNECTION_TIMEOUT_S)
        try:
            tls = self.tls_context.wrap_socket(request, server_side=True)
        except (OSError, ssl.SSLError) as e:
            sys.stderr.write("TLS handshake with %s failed: %s\n" % (client_address[0], e))
            return
        # The wrapper took the connection over; the base class would close
        # only the empty original, so the wrapper is closed here.
        try:
            super().finish_request(tls, client_address)
        finally:
            try:
                tls.shutdown(socket.SHUT_WR)
            except OSError:
                pass
            tls.close()


class Server:
    def __init__(self, args):
        self.args = args
        self.state = State(args.root)
        self.lease_taken = threading.Event()
        context = None
        if args.tls:
            folder = testcerts.ensure_certs(args.cert_dir)
            name = "server" if args.tls == "trusted" else "untrusted"
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(os.path.join(folder, name + "-chain.pem"), os.path.join(folder, name + ".key"))
        content = type("Content", (ContentHandler,), {"state": self.state})
        control = type("Control", (ControlHandler,), {"state": self.state, "owner": self})
        # Loopback only, ports chosen by the system.
        self.content = LoopbackServer(("127.0.0.1", 0), content, context)
        self.control = LoopbackServer(("127.0.0.1", 0), control, None)

    def stop(self, why):
        if self.state.stopping.is_set():
            return
        self.state.stopping.set()
        sys.stderr.write("stopping: %s\n" % why)
        # shutdown() waits for serve_forever, so not from a handler thread.
        threading.Thread(target=self._shutdown, daemon=True).start()

    def _shutdown(self):
        self.content.shutdown()
        self.control.shutdown()

    def run(self):
        lifetime = max(1.0, min(float(self.args.lifetime), MAX_LIFETIME_S))
        started = time.monotonic()
        threads = [threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
                   for s in (self.content, self.control)]
        for t in threads:
            t.start()
        write_ready(self.args.ready, self.content.server_address[1], self.control.server_address[1])
        while not self.state.stopping.is_set():
            elapsed = time.monotonic() - started
            if elapsed >= lifetime:
                self.stop("lifetime of %g s reached" % lifetime)
            elif not self.lease_taken.is_set() and elapsed >= self.args.lease_wait:
                self.stop("no lease taken within %g s" % self.args.lease_wait)
            self.state.stopping.wait(0.2)
        for t in threads:
            t.join(5.0)
        self.content.server_close()
        self.control.server_close()


def write_ready(path, port, control):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("port=%d\ncontrol=%d\npid=%d\n" % (port, control, os.getpid()))
    os.replace(tmp, path)


def detach_from_starter(log):
    """A program started from a Wine process inherits that process's open
    descriptors, among them the test runner's output pipe, which would then
    stay open as long as this server runs. Keep only the log."""
    fd = os.open(log or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.dup2(fd, 1)
    os.dup2(fd, 2)
    os.closerange(3, 65536)
    sys.stdout = os.fdopen(1, "w", buffering=1)
    sys.stderr = os.fdopen(2, "w", buffering=1)


def main():
    p = argparse.ArgumentParser(description="test HTTP(S) server")
    p.add_argument("--root", required=True)
    p.add_argument("--ready", required=True)
    p.add_argument("--log")
    p.add_argument("--lifetime", type=float, default=300)
    p.add_argument("--lease-wait", type=float, default=60)
    p.add_argument("--tls", choices=("trusted", "untrusted"))
    p.add_argument("--cert-dir")
    args = p.parse_args()
    if args.tls and not args.cert_dir:
        p.error("--tls needs --cert-dir")
    detach_from_starter(args.log)
    # A hard stop in case the orderly one hangs.
    lifetime = max(1.0, min(args.lifetime, MAX_LIFETIME_S))
    watchdog = threading.Timer(lifetime + 15, lambda: os._exit(3))
    watchdog.daemon = True
    watchdog.start()
    try:
        Server(args).run()
    except Exception as e:  # reported in the log; the owner sees no ready file
        sys.stderr.write("kvhttpd: %r\n" % e)
        sys.stderr.flush()
        os._exit(2)
    sys.stderr.flush()
    os._exit(0)


if __name__ == "__main__":
    main()
