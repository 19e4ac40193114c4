"""The engine started with a scenario URL whose server never ends its reply.

endless: the server sends a chunked body with no length as fast as the engine takes it. The
engine refuses the body once it passes its limit, so its resident memory stays under 300 MB, and
the first scenario then counts as a failed load: the closing sequence runs and the program ends
with status 0.

trickle: the server sends one byte of the body every 2 s. The download fails when 10 s have
passed since it started, whatever still trickles in: the engine reports the time-out and stays
open, its memory as small as before.
"""
import os
import socketserver
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sample_game as harness  # noqa: E402
from xsession import wait_until  # noqa: E402

MiB = 1 << 20
MEMORY_LIMIT = 300 * MiB
# In the sanitizer build freed memory waits in the sanitizer's quarantine and every byte has its
# shadow, so the resident peak says nothing about what the engine holds there.
SANITIZED = os.environ.get("VESK_SANITIZED") == "1"
WATCH_SECONDS = 20
TIME_OUT = 10.0


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, mode):
        self.mode, self.sent, self.requested_at, self.dropped_at = mode, 0, None, None
        self.stopping = threading.Event()
        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self):
        return "http://127.0.0.1:%d/endless.zns" % self.server_address[1]

    def stop(self):
        self.stopping.set()
        self.shutdown()
        self.server_close()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        server = self.server
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        if server.requested_at is None:
            server.requested_at = time.monotonic()
        piece, pause = (b"a" * 65536, 0) if server.mode == "endless" else (b"a", 2.0)
        chunk = b"%x\r\n%s\r\n" % (len(piece), piece)
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n")
            while not server.stopping.is_set():
                self.wfile.write(chunk)
                server.sent += len(piece)
                if pause and server.stopping.wait(pause):
                    break
        except OSError:  # the engine gave up on the reply
            server.dropped_at = time.monotonic()


def resident(pid):
    """The process's resident memory now and its peak, in bytes (None once it has ended)."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except OSError:
        return None
    if "VmHWM" not in fields:
        return None  # ended, not yet reaped
    return tuple(int(fields[k].split()[0]) * 1024 for k in ("VmRSS", "VmHWM"))


def socket_buffers():
    """The most a loopback connection's two sockets can hold unread: the receiver's buffer and the
    sender's, each at the largest the kernel grows or sets it to."""
    def largest(*names):
        sizes = []
        for name in names:
            with open("/proc/sys/net/" + name) as f:
                sizes.append(int(f.read().split()[-1]))
        return max(sizes)
    return largest("ipv4/tcp_rmem", "core/rmem_max") + largest("ipv4/tcp_wmem", "core/wmem_max")


def watch_memory(s, seconds, until=lambda: False):
    """Follows the engine's memory for seconds or until it ends or until() holds; the peak."""
    peak = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and s.engine.proc.poll() is None and not until():
        now = resident(s.engine.proc.pid)
        if now:
            peak = max(peak, now[1])
        time.sleep(0.05)
    return peak


def endless(s, server, log):
    peak = watch_memory(s, WATCH_SECONDS)
    # The fetch ends one of two ways: refused at the limit (the closing sequence ends the engine)
    # or by the whole-fetch time-out (its box stays open).
    timed_out = lambda: "Connection timed out" in log()  # noqa: E731
    wait_until("the fetch to end", lambda: s.engine.proc.poll() is not None or timed_out(), 90, quiet=True)
    took = server.dropped_at - server.requested_at if server.dropped_at and server.requested_at else None
    print("endless body: engine peak resident %.1f MiB, %.1f MiB sent, dropped %s s after the request" % (
        peak / MiB, server.sent / MiB, "%.1f" % took if took is not None else "never"))
    if SANITIZED:
        s.report.skip("memory-bounded", "the sanitizer build's resident peak counts its quarantine")
    else:
        s.check("memory-bounded", 0 < peak < MEMORY_LIMIT,
                "peak resident %.1f MiB while the server sent %.1f MiB (want under %d MiB)" % (
                    peak / MiB, server.sent / MiB, MEMORY_LIMIT // MiB))
    if timed_out() and server.sent <= 64 * MiB + socket_buffers():
        # A machine too busy to carry 64 MiB within the time-out: what the server sent may still
        # have stood in the two sockets' buffers, unread, so the engine may not have reached its
        # limit. More than that sent, it must have read past the limit, and should have refused.
        why = "the fetch timed out with %.1f MiB sent, up to %.1f MiB of it maybe still in the sockets' buffers" % (
            server.sent / MiB, socket_buffers() / MiB)
        s.report.skip("body-refused", why)
        s.report.skip("failed-first-scenario-ends", why)
        return
    status = s.engine.wait_exit(60)
    s.check("body-refused", server.sent > 64 * MiB,
            "the server sent %.1f MiB, more than the 64 MiB limit" % (server.sent / MiB))
    s.check("failed-first-scenario-ends", status == 0,
            "the closing sequence ran and the engine ended: status %s" % status)


def trickle(s, server, log):
    said = lambda: "Connection timed out" in log()
    peak = watch_memory(s, TIME_OUT + 30, said)
    seen = time.monotonic()
    print("trickled body: engine peak resident %.1f MiB, %d bytes sent" % (peak / MiB, server.sent))
    s.check("timed-out", said(), "the engine reported the time-out")
    took = seen - server.requested_at
    s.check("after-the-time-out", took >= TIME_OUT - 0.5,
            "reported %.1f s after the request, with %d bytes trickled in (want %.0f s)" % (
                took, server.sent, TIME_OUT))
    if SANITIZED:
        s.report.skip("memory-small", "the sanitizer build's resident peak counts its quarantine")
    else:
        s.check("memory-small", 0 < peak < MEMORY_LIMIT, "peak resident %.1f MiB" % (peak / MiB))
    s.check("stays-open", s.engine.proc.poll() is None, "the engine stays open after the error")


def main():
    mode = sys.argv.pop(1)

    def body(args, runner):
        server = Server(mode)

        def prepare(folder):
            harness.set_ini_value(os.path.join(folder, "razezivi.ini"), "MAIN", "SCENARIO", server.url())

        def play(s, folder):
            log = lambda: runner.log_text("engine")  # noqa: E731
            if mode == "endless":
                endless(s, server, log)
            else:
                trickle(s, server, log)
        try:
            return harness.scenario_run(args, runner, b"", play, prepare)
        finally:
            server.stop()
    return harness.script_main("httpbody-" + mode, __doc__, [], body)


if __name__ == "__main__":
    sys.exit(main())
