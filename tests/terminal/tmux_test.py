#!/usr/bin/env python3
"""varnok52-demo in a real terminal, tmux (no sixel there, so symbols): the picture, the keys
that end it, the terminal's settings on every way out, the alternate screen (`varnok52 render`
banners: banner_test.py). Usage: tmux_test.py DEMO TOOL"""
import os
import signal
import subprocess
import sys
import tempfile

from check import Checks, wait_for
from terminal import FATAL_SIGNALS, brightest, cells, is_symbol, signal_name

checks = Checks()
checks.require_tools("tmux", "dash", "stty", "dd")
DEMO, TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
WIDTH, HEIGHT = 200, 60
SHELL_OUTPUT = "earlier-shell-output"  # written before the demo starts


class Pane:
    """One detached tmux session on a server of our own, running the demo under dash, which
    leaves the terminal alone. The script notes the settings before and after and any input the
    demo left unread."""

    def __init__(self, server, name, folder, colorterm="truecolor", before="", redirect="",
                 shell=False):
        self.server, self.name, self.folder = server, name, folder
        environment = ["-e", f"COLORTERM={colorterm}"] if colorterm else []
        if shell:
            # An interactive bash with job control, the demo started as typed at its prompt.
            server.tmux("new-session", "-d", "-s", name, "-x", str(WIDTH), "-y", str(HEIGHT),
                        "-c", folder, *environment, "-e", "PS1=$ ", "-e", "HISTFILE=/dev/null",
                        "bash", "--norc", "--noprofile", "-i")
            self.type(f"stty -g > before; echo {SHELL_OUTPUT}", "Enter")
            wait_for(lambda: self.file("before") is not None)
            self.type(f"{DEMO}; echo $? > stopped", "Enter")
            wait_for(self.shows_picture)
            wait_for(self.demo_pid)
            return
        script = (f"cd {folder}; echo {SHELL_OUTPUT}; stty -g > before; "
                  f"{before} {DEMO} {redirect}; echo $? > status; "
                  "stty -g > after; stty -icanon min 0 time 3; dd bs=256 count=1 of=leftover "
                  "2>/dev/null; stty \"$(cat after)\"; echo > done; exec sleep 600")
        server.tmux("new-session", "-d", "-s", name, "-x", str(WIDTH), "-y", str(HEIGHT),
                    *environment, "dash", "-c", script)

    def type(self, text, *keys):
        self.tmux("send-keys", "-t", self.name, "-l", text)
        if keys:
            self.tmux("send-keys", "-t", self.name, *keys)

    def tmux(self, *args):
        return self.server.tmux(*args)

    def capture(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", self.name)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", self.name)

    def history(self):
        """The screen with what scrolled off above it."""
        return self.tmux("capture-pane", "-p", "-S", "-200", "-t", self.name)

    def shows_picture(self):
        return any(is_symbol(c) for c in self.text())

    def cursor_shown(self):
        return self.tmux("display", "-p", "-t", self.name, "#{cursor_flag}").strip() == "1"

    def tty(self):
        return self.tmux("display", "-p", "-t", self.name, "#{pane_tty}").strip()

    def settings(self):
        return subprocess.run(["stty", "-g", "-F", self.tty()], capture_output=True,
                              text=True).stdout

    def demo_pid(self):
        shell = self.tmux("display", "-p", "-t", self.name, "#{pane_pid}").strip()
        children = subprocess.run(["ps", "-o", "pid=", "--ppid", shell], capture_output=True,
                                  text=True).stdout.split()
        return int(children[0]) if children else None

    def file(self, name):
        try:
            with open(os.path.join(self.folder, name), encoding="latin-1") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def finished(self):
        return wait_for(lambda: self.file("done") is not None)

    def close(self):
        self.tmux("kill-session", "-t", self.name)


class Server:
    def __init__(self):
        self.socket = f"varnok52-test-{os.getpid()}"
        # No window system: the terminal is the only display there is.
        self.environment = {k: v for k, v in os.environ.items()
                            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "COLORTERM")}
        # A server exits with its last session: a session of its own keeps it up between panes,
        # or the next pane could be created on a server that is on its way out.
        self.tmux("new-session", "-d", "-s", "keeper", "sleep", "86400")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              env=self.environment, capture_output=True, text=True).stdout

    def stop(self):
        self.tmux("kill-server")


def state(pid):
    """The process's state letter (T: stopped), or "" once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except FileNotFoundError:
        return ""


def check_picture(pane, label):
    rows = cells(pane.capture())
    picture_rows = HEIGHT - 1  # the last row stays free for the cursor
    row_of = lambda y: int(y * picture_rows / 480)  # noqa: E731
    title_top, title_bottom = brightest(rows[row_of(0)]), brightest(rows[row_of(14)])
    checks.expect(0 < title_top < title_bottom, f"{label}: title ramps from dark to light",
                  f"{title_top} then {title_bottom}")
    for y in (47, 67):  # the credit and the date lines, in white
        level = max(brightest(rows[row_of(y) + d]) for d in (-1, 0, 1))
        checks.expect(level >= 200, f"{label}: white line at row {y}", f"brightest {level}")
    # The prompt's strokes are thinner than a sub-cell: averaged with the black around them.
    prompt = max(brightest(rows[row_of(y)]) for y in range(160, 176, 4))
    checks.expect(prompt >= 150, f"{label}: the prompt shows", f"brightest {prompt}")
    lit = lambda r: [x for x, cell in enumerate(rows[r]) if brightest([cell]) > 0]  # noqa: E731
    below = [r for r in range(row_of(176) + 1, len(rows)) if lit(r)]
    checks.expect(not below, f"{label}: nothing below the prompt", f"rows {below[:5]}")
    # Cells twice as high as wide: 4:3 over all free rows. The alphabet ends at x = 342.
    columns = picture_rows * 2 * 4 / 3
    right = max(max(lit(row_of(y)), default=0) for y in range(100, 115, 2))
    checks.expect(abs(right - 342 / 640 * columns) <= 2, f"{label}: the picture keeps 4:3",
                  f"alphabet ends in column {right} of {columns:.0f}")


def check_restored(pane, label, status):
    checks.expect(pane.finished(), f"{label}: the demo ended")
    checks.expect(pane.file("status") == f"{status}\n", f"{label}: status {status}",
                  repr(pane.file("status")))
    checks.expect(pane.file("before") == pane.file("after"), f"{label}: stty -g the same")
    checks.expect(pane.cursor_shown(), f"{label}: cursor shown")


def main():
    server = Server()
    folder = tempfile.mkdtemp(prefix="varnok52-tmux-")
    count = 0

    def pane(**options):
        nonlocal count
        count += 1
        sub = os.path.join(folder, str(count))
        os.mkdir(sub)
        return Pane(server, f"s{count}", sub, **options)

    try:
        for colorterm, label in (("truecolor", "24-bit"), ("", "256 colours")):
            p = pane(colorterm=colorterm)
            checks.expect(wait_for(p.shows_picture), f"{label}: picture appears")
            checks.expect(not p.cursor_shown(), f"{label}: cursor hidden")
            checks.expect(SHELL_OUTPUT not in p.text(), f"{label}: on the alternate screen")
            checks.expect("38;2;" in p.capture() if colorterm else "38;5;" in p.capture(),
                          f"{label}: colours as the terminal has them")
            check_picture(p, label)
            p.close()

        # Each key ends the demo: status 0, screen cleared, nothing left for the shell.
        for keys, label, options in ((["a"], "a letter", {}), (["Up"], "Up", {}),
                                     (["F5"], "F5", {}), (["C-c"], "Ctrl-C", {}),
                                     (["S-F5"], "Shift-F5", {}), (["Escape"], "Esc", {}),
                                     (["x"], "keys from /dev/tty", {"redirect": "< /dev/null"})):
            p = pane(**options)
            wait_for(p.shows_picture)
            p.tmux("send-keys", "-t", p.name, *keys)
            check_restored(p, label, 0)
            checks.expect(p.file("leftover") == "", f"{label}: nothing left in the input",
                          repr(p.file("leftover")))
            checks.expect(not p.shows_picture(), f"{label}: picture cleared")
            checks.expect(SHELL_OUTPUT in p.text(), f"{label}: the shell's output is back")
            p.close()

        # A key typed before the wait counts.
        p = pane(before="sleep 0.5;")
        p.tmux("send-keys", "-t", p.name, "k")
        check_restored(p, "type-ahead", 0)
        checks.expect(p.file("leftover") == "", "type-ahead: taken")
        p.close()

        # The console's break and every signal that ends a program.
        for number in FATAL_SIGNALS:
            status = 255 if number == signal.SIGINT else 128 + number
            label = signal_name(number)
            p = pane()
            wait_for(p.shows_picture)
            os.kill(p.demo_pid(), number)
            check_restored(p, label, status)
            checks.expect(SHELL_OUTPUT in (p.history() if number == signal.SIGINT else p.text()),
                          f"{label}: back on the normal screen")
            if number == signal.SIGINT:
                text = p.text()
                checks.expect("^C" in text, "SIGINT: ^C written", text[-200:])
                checks.expect(p.shows_picture(), "SIGINT: the picture stays")
                checks.expect(SHELL_OUTPUT in p.history(), "SIGINT: on the normal screen, below "
                              "the shell's output")
                # All free rows of the picture (its black rows show as empty lines), then ^C.
                lines = p.history().split("\n")
                marker = lines.index(SHELL_OUTPUT) if SHELL_OUTPUT in lines else -1
                caret = max((i for i, line in enumerate(lines) if "^C" in line), default=-1)
                checks.expect(caret - marker == HEIGHT, "SIGINT: ^C right under the picture",
                              f"{caret - marker - 1} rows between the shell's output and ^C")
            p.close()

        # A stop in an orphaned process group (dash without job control, its parent tmux in
        # another session) is discarded by the kernel: the demo neither stops nor lets go.
        p = pane()
        wait_for(p.shows_picture)
        demo = p.demo_pid()
        raw = p.settings()
        os.kill(demo, signal.SIGTSTP)
        checks.expect(not wait_for(lambda: state(demo) == "T", timeout=1),
                      "orphaned: SIGTSTP does not stop")
        checks.expect(wait_for(lambda: p.settings() == raw), "orphaned: still raw")
        p.tmux("send-keys", "-t", p.name, "q")
        check_restored(p, "orphaned", 0)
        p.close()

        # Job control under an interactive bash (whose prompt has settings of its own): each stop
        # gives the screen back (SIGSTOP cannot be caught), the shell sees the signal that came, and `fg` brings raw keys, the hidden
        # cursor and the alternate screen back: the first typed key ends the demo, the rest of
        # the line goes to the shell.
        for number in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU, signal.SIGSTOP):
            label = signal_name(number)
            p = pane(shell=True)
            demo = p.demo_pid()
            raw = p.settings()
            os.kill(demo, number)
            checks.expect(wait_for(lambda: state(demo) == "T"), f"{label}: stopped")
            checks.expect(wait_for(lambda: p.file("stopped") == f"{128 + number}\n"),
                          f"{label}: the shell sees {128 + number}", repr(p.file("stopped")))
            if number != signal.SIGSTOP:
                checks.expect(p.cursor_shown(), f"{label}: cursor shown while stopped")
                checks.expect(SHELL_OUTPUT in p.text(), f"{label}: normal screen while stopped")
            p.type("fg; echo $? > status; stty -g > after", "Enter")
            checks.expect(wait_for(lambda: p.settings() == raw), f"{label}: fg: raw again")
            checks.expect(wait_for(lambda: not p.cursor_shown()), f"{label}: fg: cursor hidden")
            checks.expect(wait_for(p.shows_picture) and SHELL_OUTPUT not in p.text(),
                          f"{label}: fg: the picture on the alternate screen")
            p.type("kecho TYPED-AHEAD > typed", "Enter")
            checks.expect(wait_for(lambda: p.file("status") == "0\n"), f"{label}: a key ends it",
                          repr(p.file("status")))
            checks.expect(wait_for(lambda: p.file("typed") == "TYPED-AHEAD\n"),
                          f"{label}: the rest of the line reaches the shell", repr(p.file("typed")))
            checks.expect(wait_for(lambda: p.file("after") == p.file("before")),
                          f"{label}: stty -g the same after")
            checks.expect(p.cursor_shown(), f"{label}: cursor shown after")
            p.close()

        # A resize redraws the picture at the new size.
        p = pane()
        wait_for(p.shows_picture)
        p.tmux("resize-window", "-t", p.name, "-x", "80", "-y", "24")
        lowest = lambda: max((i for i, r in enumerate(p.text().split("\n"))  # noqa: E731
                              if any(is_symbol(c) for c in r)), default=99)
        checks.expect(wait_for(lambda: lowest() < 23), "SIGWINCH: redrawn to fit",
                      f"lowest picture row {lowest()}")
        p.tmux("send-keys", "-t", p.name, "a")
        check_restored(p, "after a resize", 0)
        p.close()

        # The terminal going away ends the demo, without a hang.
        p = pane()
        wait_for(p.shows_picture)
        demo = p.demo_pid()
        p.close()
        gone = wait_for(lambda: state(demo) in ("", "Z"), timeout=5)
        checks.expect(gone, "terminal gone: the demo ended")
    finally:
        server.stop()
        subprocess.run(["rm", "-rf", folder])
    checks.finish()


main()
