#!/usr/bin/env python3
"""varnok52-demo and `varnok52 render` on a pseudo-terminal that is their controlling terminal,
with this script as the terminal: what the shell gets afterwards, the console's break racing a
key, every signal that ends a program, binary output refused, the probe's deadline, memory
limits, signals ignored on entry and stop/continue bursts. The terminal's settings must always end
as they were.

Usage: pty_test.py DEMO TOOL CASE, or pty_test.py --list for the cases."""
import fcntl
import os
import resource
import select
import shlex
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import tty

from check import Checks, chosen_case, wait_for
from terminal import FATAL_SIGNALS, signal_name

PROBE_END = b"\x1b[c"
SYMBOLS = b"\x1b[?62c"  # the attributes reply of a terminal without sixel
SHOW_CURSOR = b"\x1b[?25h"
checks = Checks()


def hand_back_allowed():
    """TIOCSTI on one's own terminal: refused on Linux 6.2+ with dev.tty.legacy_tiocsti=0
    unless the caller has CAP_SYS_ADMIN (root here)."""
    try:
        with open("/proc/sys/dev/tty/legacy_tiocsti") as f:
            legacy = f.read().strip() != "0"
    except FileNotFoundError:
        legacy = True
    return legacy or os.geteuid() == 0


class Run:
    """One program on a fresh 80x24 pseudo-terminal; the test keeps both sides open."""

    def __init__(self, args, ignore=()):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.output = b""
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "COLORTERM")}
        environment["TERM"] = "xterm-256color"

        def child():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for number in ignore:
                signal.signal(number, signal.SIG_IGN)

        self.folder = tempfile.mkdtemp(prefix="varnok52-pty-")
        self.process = subprocess.Popen(args, stdin=self.slave, stdout=self.slave,
                                        stderr=subprocess.PIPE, env=environment,
                                        cwd=self.folder, start_new_session=True,
                                        preexec_fn=child)

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def read_until(self, end, timeout=10.0):
        deadline = time.monotonic() + timeout
        while end not in self.output and time.monotonic() < deadline:
            self.read(0.1)
        return end in self.output

    def type(self, data):
        os.write(self.master, data)

    def state(self):
        try:
            with open(f"/proc/{self.process.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            return None

    def waiting_for_a_key(self):
        """The demo blocks in poll with nothing more to write (where the kernel does not say
        where it sleeps, "0", sleeping after a quiet while)."""
        while self.read(0.05):
            pass
        try:
            with open(f"/proc/{self.process.pid}/wchan") as f:
                where = f.read()
        except FileNotFoundError:
            return False
        return ("poll" in where or where == "0") and self.state() == "S"

    def answer_probe(self, reply=SYMBOLS, typed=b""):
        self.read_until(PROBE_END)
        self.type(typed + reply)

    def finish(self, timeout=10.0):
        """Status (negative: killed by that signal), or None when it has not ended."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self.read(0.05)
        while self.read(0.05):
            pass
        return self.process.poll()

    def stderr(self):
        return self.process.stderr.read().decode(errors="replace")

    def restored(self):
        return termios.tcgetattr(self.slave) == self.before

    def left_for_the_shell(self):
        tty.setraw(self.slave, termios.TCSANOW)  # TCSAFLUSH would throw the input away
        left = b""
        while select.select([self.slave], [], [], 0.1)[0]:
            left += os.read(self.slave, 4096)
        return left

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stderr.close()
        os.close(self.master)
        os.close(self.slave)
        subprocess.run(["rm", "-rf", self.folder])


def input_case():
    """Keys typed during the probe and bytes after a key: what the shell gets afterwards."""
    handed_back = hand_back_allowed()
    kitty_late = SYMBOLS + b"\x1b_Gi=31;OK\x1b\\"
    long_key = b"\x1b[" + b";".join(str(n).encode() for n in range(1, 17)) + b"~"
    # (label, program, typed with the replies, reply, key typed in the wait, left for the shell)
    rows = [
        ("demo: keys typed during the probe", [DEMO], b"xy", SYMBOLS, b"", b"y"),
        ("demo: UTF-8 lead byte then z", [DEMO], b"", SYMBOLS, b"\xc3z", b"z"),
        ("demo: sequence broken by CR", [DEMO], b"", SYMBOLS, b"\x1b[1\r", b"\n"),
        ("demo: sequence of 44 bytes", [DEMO], b"", SYMBOLS, long_key, b""),
        ("demo: graphics reply after the attributes", [DEMO], b"", kitty_late, b"a", b""),
        ("render: keys typed during the probe", [TOOL, "render", "A"], b"xy", SYMBOLS, b"",
         b"xy"),
        ("render: graphics reply after the attributes", [TOOL, "render", "A"], b"z", kitty_late,
         b"", b"z"),
    ]
    for label, args, typed, reply, key, left in rows:
        run = Run(args)
        try:
            run.answer_probe(reply, typed)
            if key:
                checks.expect(wait_for(run.waiting_for_a_key), f"{label}: waits for a key")
                run.type(key)
            status = run.finish()
            checks.expect(status == 0, f"{label}: status 0", f"{status} {run.stderr()}")
            checks.expect(run.restored(), f"{label}: settings as before")
            expected = left if handed_back else b""
            got = run.left_for_the_shell()
            checks.expect(got == expected, f"{label}: the shell gets {expected!r}", repr(got))
        finally:
            run.close()


def break_race_case():
    """SIGINT, then a key at once, while the demo waits: the break came first and wins."""
    wins = 0
    rounds = 40
    for _ in range(rounds):
        run = Run([DEMO])
        try:
            run.answer_probe()
            wait_for(run.waiting_for_a_key)
            os.kill(run.process.pid, signal.SIGINT)
            run.type(b"a")
            status = run.finish()
            wins += status == 255 and run.stderr() == "^C\n" and run.restored()
        finally:
            run.close()
    checks.expect(wins == rounds, "the break wins every race with a key", f"{wins} of {rounds}")


LEAVE_SCREEN = b"\x1b[?1049l"


def fatal_case():
    """Every default-fatal signal, to the demo waiting for a key and to `render` waiting for its
    probe's reply (or, past the probe's deadline, shrinking a large picture to the window): the
    terminal is restored (settings, cursor, normal screen), then the program dies by that very
    signal. SIGINT is the demo's break (status 255), not a death."""
    for number in FATAL_SIGNALS:
        for program, args in (("demo", [DEMO]),
                              ("render", [TOOL, "render", "--size", "8192x8192", "A"])):
            label = f"{program} {signal_name(number)}"
            run = Run(args)
            try:
                if program == "demo":
                    run.answer_probe()
                    checks.expect(wait_for(run.waiting_for_a_key), f"{label}: waits for a key")
                else:
                    checks.expect(run.read_until(PROBE_END), f"{label}: probes")
                shown = len(run.output)
                os.kill(run.process.pid, number)
                status = run.finish()
                wanted = 255 if (program, number) == ("demo", signal.SIGINT) else -number
                checks.expect(status == wanted, f"{label}: status {wanted}", str(status))
                checks.expect(run.restored(), f"{label}: settings as before")
                if program == "demo":
                    after = run.output[shown:]
                    checks.expect(SHOW_CURSOR in after, f"{label}: cursor shown again")
                    checks.expect(LEAVE_SCREEN in after, f"{label}: normal screen again")
            finally:
                run.close()


def binary_case():
    """Binary output is refused with one line and status 2 whenever it would reach the terminal,
    whatever name leads there; the terminal gets no byte."""
    commands = [("screenshot", ["screenshot", "NAME"], "PNG"),
                ("render", ["render", "-o", "NAME", "HI"], "PNG"),
                ("render --format png", ["render", "--format", "png", "-o", "NAME", "HI"], "PNG"),
                ("sheet", ["sheet", "-o", "NAME"], "PNG")]
    commands += [(f"export {f}", ["export", "--format", f, "-o", "NAME"], f"{f} font")
                 for f in ("ttf", "woff2", "otb", "pcf")]
    # (label, how the shell finds the name): the terminal's own device and a link to /dev/tty
    names = [(n, f"t={n}") for n in ("-", "/dev/stdout", "/dev/fd//1", "/proc/thread-self/fd/1",
                                     "/dev/tty")]
    names += [("the pty's device", "t=$(tty)"), ("link to /dev/tty", "ln -s /dev/tty l; t=l")]
    for label, args, what in commands:
        for name, setup in names:
            case = f"{label} to {name}"
            words = " ".join('"$t"' if a == "NAME" else shlex.quote(a) for a in args)
            run = Run(["sh", "-c", f'{setup}; exec "$0" {words}', TOOL])
            try:
                status = run.finish()
                shown = {"-": "standard output", "the pty's device": os.ttyname(run.slave),
                         "link to /dev/tty": "l"}.get(name, name)
                line = f"varnok52: {shown} is a terminal: write the {what} to a file, or " \
                       "redirect it\n"
                checks.expect(status == 2, f"{case}: status 2", str(status))
                checks.expect(run.stderr() == line, f"{case}: one line")
                checks.expect(run.output == b"", f"{case}: nothing on the terminal",
                              f"{len(run.output)} bytes")
            finally:
                run.close()


def probe_case():
    """The probe's deadline holds whatever the terminal sends: a reply trickling in, a byte every
    50 ms for seconds, and a reply of a megabyte, read in blocks. What is left of a reply after
    the deadline is no key: the demo still waits, the shell gets nothing."""
    checks.require_tools("strace")
    trickled = b"\x1b[?62;" + b"1;" * 40 + b"4c"  # 4 s at 50 ms a byte

    def trickle(run, data, sent):
        for byte in data:
            if run.process.poll() is not None:
                return
            os.write(run.master, bytes([byte]))
            sent.append(byte)
            time.sleep(0.05)

    for program in ("render", "demo"):
        label = f"{program}, trickled reply"
        run = Run([TOOL, "render", "A"] if program == "render" else [DEMO])
        try:
            run.read_until(PROBE_END)
            sent = []
            writer = threading.Thread(target=trickle, args=(run, trickled, sent), daemon=True)
            writer.start()
            if program == "render":
                status = run.finish(timeout=10)
                writer.join()
                checks.expect(status == 0, f"{label}: status 0", str(status))
                checks.expect(len(sent) < len(trickled) / 2,
                              f"{label}: ended while the reply was still coming",
                              f"{len(sent)} of {len(trickled)} bytes sent")
            else:
                while writer.is_alive():
                    run.read(0.05)
                writer.join()
                checks.expect(wait_for(run.waiting_for_a_key),
                              f"{label}: the rest of the reply is no key")
                run.type(b"k")
                status = run.finish()
                checks.expect(status == 0, f"{label}: ends on a key", str(status))
            checks.expect(run.restored(), f"{label}: settings as before")
            if program == "demo":
                checks.expect(run.left_for_the_shell() == b"", f"{label}: the shell gets nothing")
        finally:
            run.close()

    label = "render, a reply of 1 MB"
    trace = tempfile.mktemp(prefix="varnok52-strace-")
    # LeakSanitizer cannot run under ptrace (sanitizer builds); the other cases check leaks.
    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    run = Run(["strace", "-f", "-qq", "-e", "trace=read", "-o", trace, "-E", f"ASAN_OPTIONS={asan}",
               TOOL, "render", "A"])
    try:
        run.read_until(PROBE_END)
        big = b"\x1b_Gi=31;" + b"A" * (1 << 20) + b"\x1b\\" + SYMBOLS
        writer = threading.Thread(target=os.write, args=(run.master, big), daemon=True)
        writer.start()
        status = run.finish(timeout=30)
        writer.join(timeout=10)
        checks.expect(status == 0, f"{label}: status 0", str(status))
        with open(trace) as f:
            reads = sum(1 for line in f if "read(0," in line)
        checks.expect(reads < 1000, f"{label}: read in blocks", f"{reads} reads")
        checks.expect(run.restored(), f"{label}: settings as before")
    finally:
        run.close()
        if os.path.exists(trace):
            os.remove(trace)

    # Whatever of it comes after the deadline is no key either.
    label = "demo, a reply of 1 MB"
    run = Run([DEMO])
    try:
        run.read_until(PROBE_END)
        writer = threading.Thread(target=os.write, args=(run.master, big), daemon=True)
        writer.start()
        while writer.is_alive():
            run.read(0.05)
        writer.join()
        checks.expect(wait_for(run.waiting_for_a_key), f"{label}: the rest of the reply is no key")
        run.type(b"k")
        status = run.finish()
        checks.expect(status == 0, f"{label}: ends on a key", str(status))
        checks.expect(run.restored(), f"{label}: settings as before")
        checks.expect(run.left_for_the_shell() == b"", f"{label}: the shell gets nothing")
    finally:
        run.close()


def memory_case():
    """Under a memory limit (ulimit -v) every command that runs out ends with one line naming what
    it was making and status 1: the terminal restored first, an old output file untouched. Endless
    or huge standard input is refused by a limit or read and dropped, never held until memory
    runs out."""
    many_lines = "yes A | head -c 200000000"  # 200 MB, 100 million lines
    too_tall = "the text needs a canvas more than 8192 rows high (give --size to clip it)"
    # (label, memory limit in KiB, shell command, status, its line without "varnok52: ", what
    # the output file holds afterwards: "old", "png", "svg", "dense svg" or "txt")
    rows = [
        # The PNG is packed row by row from the canvas itself: no scaled copy, no buffer of the
        # worst case, so it fits where the canvas (64 MB) does.
        ("render png 8192x8192", 100000, '"$0" render --size 8192x8192 -o out HI', 0, None,
         "png"),
        ("render png 8192x8192 at scale 16", 40000,
         '"$0" render --size 512x512 --scale 16 -o out HI', 0, None, "png"),
        # The size check comes as the lines are read: the text is refused before it is all held.
        ("render, 200 MB on standard input", 200000,
         f'{many_lines} | "$0" render -o out', 2, too_tall, "old"),
        # With a size given, the lines below the canvas are read and dropped.
        ("render --size, 200 MB on standard input", 100000,
         f'{many_lines} | "$0" render --size 64x64 --format svg -o out', 0, None, "svg"),
        ("yes HELLO, --size, txt", 100000,
         'yes HELLO | head -c 200000000 | "$0" render --size 64x64 --format txt -o out', 0, None,
         "txt"),
        # Every line at the same top: drawn over each other, one line's rows held.
        ("yes, line gap -15, txt", 100000,
         'yes | head -c 20000000 | "$0" render --line-gap -15 --format txt -o out', 0, None,
         "txt"),
        # One endless line: refused at the longest a line may be.
        ("/dev/zero, txt", 100000, '"$0" render --format txt -o out < /dev/zero', 2,
         "a line of the text is longer than 1048576 bytes, the most a line may hold", "old"),
        ("/dev/zero, png", 100000, '"$0" render -o out < /dev/zero', 2,
         "a line of the text is longer than 1048576 bytes, the most a line may hold", "old"),
        # A fitted line is refused the moment it is wider than the largest canvas.
        ("100 MB line, png", 100000,
         'head -c 100000000 /dev/zero | tr "\\0" W | "$0" render --width 0 -o out', 2,
         "the text needs a canvas more than 8192 columns wide (give --size to clip it)", "old"),
        # The command line is checked before anything is read.
        ("yes, a picture too large to make", 100000,
         'yes | "$0" render --scale 16 --size 8192x8192 --format png -o out', 2,
         "the picture at scale 16 would be 131072x131072, more pixels than 8192x8192", "old"),
        # A banner is drawn from the canvas itself, shrunk to the window: no scaled copy to hold.
        ("render on the terminal 8192x8192", 200000, '"$0" render --size 8192x8192 HI', 0, None,
         "old"),
        # 440 MB of SVG made while it is written: it fits in far less.
        ("render dense svg 8192x8192", 300000,
         "awk 'BEGIN { for (i = 0; i < 410; i++) { for (j = 0; j < 19; j++) "
         "printf \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"; print \"\" } }' | "
         '"$0" render --size 8192x8192 --format svg -o out', 0, None, "dense svg"),
    ]
    for label, limit, command, wanted, line, output in rows:
        run = Run(["sh", "-c", f"printf old > out; ulimit -v {limit}; {command}", TOOL])
        try:
            if "terminal" in label:
                run.answer_probe()
            status = run.finish(timeout=60)
            err = run.stderr()
            checks.expect(status == wanted, f"{label}: status {wanted}", str(status))
            checks.expect(err == (f"varnok52: {line}\n" if line else ""),
                          f"{label}: {'one line' if line else 'nothing'} on standard error",
                          repr(err[:200]))
            checks.expect(run.restored(), f"{label}: settings as before")
            with open(os.path.join(run.folder, "out"), "rb") as f:
                data = f.read()
            if output == "old":
                checks.expect(data == b"old", f"{label}: the old output untouched")
            elif output == "txt":
                checks.expect(len(data) > 0 and data.endswith(b"\n") and b"\xe2\x96" in data,
                              f"{label}: text art written", f"{len(data)} bytes")
            else:
                end = b"IEND\xaeB`\x82" if output == "png" else b"</svg>\n"
                checks.expect(data.endswith(end) and (len(data) > 400_000_000) ==
                              (output == "dense svg"), f"{label}: the whole output written",
                              f"{len(data)} bytes")
        finally:
            run.close()


def ignored_case():
    """A signal ignored on entry (nohup, `&` in a script) stays ignored; others are caught."""
    for number, ignore, status in ((signal.SIGHUP, True, 0), (signal.SIGINT, True, 0),
                                   (signal.SIGUSR1, True, 0), (signal.SIGRTMAX, True, 0),
                                   (signal.SIGHUP, False, -signal.SIGHUP),
                                   (signal.SIGINT, False, 255)):
        label = f"{signal_name(number)} {'ignored' if ignore else 'caught'}"
        run = Run([DEMO], ignore=(number,) if ignore else ())
        try:
            run.answer_probe()
            checks.expect(wait_for(run.waiting_for_a_key), f"{label}: waits for a key")
            with open(f"/proc/{run.process.pid}/status") as f:
                fields = dict(line.split(":\t", 1) for line in f.read().splitlines())
            bit = 1 << (number - 1)
            checks.expect(bool(int(fields["SigIgn"], 16) & bit) == ignore,
                          f"{label}: ignored while waiting" if ignore else f"{label}: handled")
            os.kill(run.process.pid, number)
            if ignore:
                checks.expect(wait_for(run.waiting_for_a_key), f"{label}: still waiting")
                run.type(b"k")
            got = run.finish()
            checks.expect(got == status, f"{label}: status {status}", str(got))
            checks.expect(run.restored(), f"{label}: settings as before")
        finally:
            run.close()


def stop_burst_case():
    """200 pairs of a stop and a continue at once, 5 ms apart: the demo goes on, raw, ends on a
    key, all restored."""
    for attempt in range(5):
        label = f"burst {attempt + 1}"
        run = Run([DEMO])
        try:
            run.answer_probe()
            checks.expect(wait_for(run.waiting_for_a_key), f"{label}: waits for a key")
            raw = termios.tcgetattr(run.slave)
            for _ in range(200):
                os.kill(run.process.pid, signal.SIGTSTP)
                os.kill(run.process.pid, signal.SIGCONT)
                time.sleep(0.005)
                run.read(0)
            checks.expect(wait_for(run.waiting_for_a_key, timeout=5),
                          f"{label}: running and waiting after the burst", str(run.state()))
            checks.expect(termios.tcgetattr(run.slave) == raw, f"{label}: raw again")
            run.type(b"k")
            status = run.finish()
            checks.expect(status == 0, f"{label}: ends on a key", f"{status} {run.state()}")
            checks.expect(run.restored(), f"{label}: settings as before")
        finally:
            run.close()


run_case = chosen_case({"input": input_case, "break_race": break_race_case, "fatal": fatal_case,
                       "binary": binary_case, "probe": probe_case, "memory": memory_case,
                       "ignored": ignored_case, "stop_burst": stop_burst_case})
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
run_case()
checks.finish()
