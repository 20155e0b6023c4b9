#!/usr/bin/env python3
"""varnok52-demo in a real SDL2 window on its own Xvfb, driven by real key presses (xdotool).

Usage: window_test.py --demo PATH --tool PATH --output-dir DIR CASE, or window_test.py --list
for the cases.
"""

import argparse
import ctypes
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

from check import Checks, chosen_case, wait_for
from xserver import XServer

GUARD = "BGI Error: Graphics not initialized (use InitGraph)"
TITLE = "VARNOK52"
WIDTH, HEIGHT = 640, 480
SCREEN = (1280, 1024)  # room for the 2x window; 2 is also the scale the demo picks here
TOOLS = ["Xvfb", "xdotool", "xprop", "import", "convert"]
DESKTOP_GONE = "varnok52-demo: the desktop went away\n"
TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")

# A failed check ends the case: what follows would only fail for the same reason.
checks = Checks()


def wait_until(predicate, timeout, what):
    return checks.require(wait_for(predicate, timeout, step=0.02),
                          f"{what} appears within {timeout} s")


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


class Xlib:
    """The few Xlib calls xdotool has no command for: root properties and client messages."""

    def __init__(self, display_name):
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        lib.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.display = lib.XOpenDisplay(display_name.encode())
        checks.require(self.display, f"X display {display_name} opens")
        self.root = lib.XDefaultRootWindow(self.display)

    def atom(self, name):
        return self.lib.XInternAtom(self.display, name.encode(), 0)

    def set_work_area(self, area):
        """The usable desktop a window manager would announce, or none."""
        if area is None:
            self.lib.XDeleteProperty(self.display, self.root, self.atom("_NET_WORKAREA"))
        else:
            values = (ctypes.c_long * 4)(*area)
            cardinal = 6
            self.lib.XChangeProperty(self.display, self.root, self.atom("_NET_WORKAREA"), cardinal,
                                     32, 0, values, 4)
        self.lib.XSync(self.display, 0)

    def request_close(self, window):
        """What a window manager's close button sends: WM_DELETE_WINDOW in WM_PROTOCOLS."""
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.atom("WM_PROTOCOLS")
        event.xclient.format = 32
        event.xclient.data[0] = self.atom("WM_DELETE_WINDOW")
        event.xclient.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.lib.XSync(self.display, 0)

    def close(self):
        self.lib.XCloseDisplay(self.display)


class Demo:
    """One run of varnok52-demo: its own session, no terminal, output collected in files."""

    def __init__(self, path, env, folder):
        self.out = open(os.path.join(folder, "demo.out"), "w+")
        self.err = open(os.path.join(folder, "demo.err"), "w+")
        self.process = subprocess.Popen([path], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.out, stderr=self.err, start_new_session=True)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def finish(self, timeout=10):
        """Exit status (negative: the signal), standard output, standard error. The CPU time of
        the whole run is kept in cpu_seconds."""
        deadline = time.monotonic() + timeout
        while self.process.returncode is None:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                self.cpu_seconds = usage.ru_utime + usage.ru_stime
            elif time.monotonic() > deadline:
                checks.require(False, f"the demo ends within {timeout} s",
                               f"having used {self.cpu_ticks()} clock ticks "
                               f"({TICKS_PER_SECOND}/s)")
            else:
                time.sleep(0.01)
        texts = []
        for stream in (self.out, self.err):
            stream.seek(0)
            texts.append(stream.read())
        return self.process.returncode, texts[0], texts[1]

    def cpu_ticks(self):
        with open(f"/proc/{self.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def wakeups(self):
        """Context switches of all its threads so far: a thread that sleeps has none."""
        total = 0
        for task in os.listdir(f"/proc/{self.pid}/task"):
            with open(f"/proc/{self.pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        return total

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.out.close()
        self.err.close()


class Desktop:
    """An Xvfb of our own on a free display number, and the tools to drive it."""

    def __init__(self, args, folder):
        self.args = args
        self.folder = folder
        self.demos = []
        self.server = XServer(*SCREEN)
        self.name = self.server.name
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
        # SDL's software renderer straight to X11, with no OpenGL behind the window surface.
        self.env.update(DISPLAY=self.name, SDL_RENDER_DRIVER="software",
                        SDL_FRAMEBUFFER_ACCELERATION="0")
        try:
            checks.require(self.name, "Xvfb starts")
            self.x = Xlib(self.name)
        except BaseException:  # the check's end of the test too
            self.server.close()
            raise

    def close(self):
        for demo in self.demos:
            demo.stop()
        if self.x:
            self.x.close()
        self.server.close()

    def kill_server(self):
        """The X server dies at once (SIGKILL), as a crashed desktop does."""
        self.x.close()
        self.x = None
        self.server.process.kill()
        self.server.process.wait()

    def xdotool(self, *words):
        result = subprocess.run(["xdotool", *words], env=self.env, capture_output=True, text=True,
                                timeout=10)
        if result.returncode != 0 and words[0] != "search":
            checks.require(False, f"xdotool {' '.join(words)}", result.stderr.strip())
        return result.stdout

    def start_demo(self, env=None):
        demo = Demo(self.args.demo, env or self.env, self.folder)
        self.demos.append(demo)
        return demo

    def window_of(self, demo):
        """Waits for the demo's window to be mapped; returns its id."""
        def visible():
            if not demo.running():
                checks.require(False, "the demo runs until its window appears",
                               str(demo.finish()))
            ids = self.xdotool("search", "--onlyvisible", "--name", f"^{TITLE}$").split()
            return ids[0] if ids else None
        return wait_until(visible, 10, "the demo's window")

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def size_of(self, window):
        shell = dict(line.split("=", 1) for line in
                     self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(shell["WIDTH"]), int(shell["HEIGHT"])

    def grab(self, width, height, name):
        """The top-left width x height of the screen as RGB bytes; kept as NAME.png."""
        path = os.path.join(self.folder, name + ".png")
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+0+0", "+repage",
                        path], env=self.env, check=True, timeout=20)
        return path, rgb_bytes(path)


def rgb_bytes(path):
    return subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                          check=True, timeout=20).stdout


def centred(rgb, width, height, canvas_width, canvas_height):
    """The picture in the middle of a black canvas."""
    left, top = (canvas_width - width) // 2, (canvas_height - height) // 2
    black_row = bytes(canvas_width * 3)
    rows = [black_row] * top
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        rows.append(bytes(left * 3) + row + bytes((canvas_width - width - left) * 3))
    rows.extend([black_row] * (canvas_height - height - top))
    return b"".join(rows)


def scaled(rgb, width, factor):
    """The picture at a whole-number scale, each pixel repeated factor x factor times."""
    rows = []
    for start in range(0, len(rgb), width * 3):
        row = b"".join(rgb[i:i + 3] * factor for i in range(start, start + width * 3, 3))
        rows.extend([row] * factor)
    return b"".join(rows)


def first_difference(expected, actual, width):
    if len(expected) != len(actual):
        return f"{len(actual)} bytes instead of {len(expected)}"
    for index in range(0, len(expected), 3):
        if expected[index:index + 3] != actual[index:index + 3]:
            pixel = index // 3
            return (f"pixel ({pixel % width}, {pixel // width}) is {tuple(actual[index:index + 3])}"
                    f", not {tuple(expected[index:index + 3])}")
    return None


def expect_on_screen(desktop, expected, width, height, name):
    """Waits for the screen's top-left corner to show `expected`; keeps the grab if it does not."""
    difference = None

    def shown():
        nonlocal difference
        path, actual = desktop.grab(width, height, name)
        difference = first_difference(expected, actual, width)
        return difference is None

    detail = ""
    same = wait_for(shown, 10, step=0.02)
    if not same:
        kept = os.path.join(desktop.args.output_dir, f"window-{name}-actual.png")
        shutil.copyfile(os.path.join(desktop.folder, name + ".png"), kept)
        detail = f"{difference} (kept in {kept})"
    checks.require(same, f"the {width}x{height} window shows the screenshot within 10 s", detail)


def expect_ending(demo, status, stderr, what, timeout=10):
    got_status, got_out, got_err = demo.finish(timeout)
    checks.require((got_status, got_out, got_err) == (status, "", stderr),
                   f"{what}: status {status}, nothing on stdout, stderr {stderr!r}",
                   f"got status {got_status}, stdout {got_out!r}, stderr {got_err!r}")


def end_with_key(desktop, demo, window):
    desktop.focus(window)
    desktop.xdotool("key", "a")
    expect_ending(demo, 0, "", "ending with a key")


# The cases ------------------------------------------------------------------------------------


def case_picture(desktop):
    """The window shows the screenshot's pixels exactly, at the scale it opens with and resized."""
    reference = os.path.join(desktop.folder, "reference.png")
    subprocess.run([desktop.args.tool, "screenshot", reference], check=True, timeout=20)
    expected = rgb_bytes(reference)
    checks.require(len(expected) == WIDTH * HEIGHT * 3, "the screenshot is 640x480",
                   f"{len(expected)} bytes")

    # Opening size: the largest whole scale that fits the usable desktop.
    for work_area, opening in [((0, 0, 1000, 700), (640, 480)), (None, (1280, 960)),
                               ((0, 0, 1280, 900), (640, 480))]:
        desktop.x.set_work_area(work_area)
        demo = desktop.start_demo()
        window = desktop.window_of(demo)
        size = desktop.size_of(window)
        checks.require(size == opening,
                       f"with usable desktop {work_area} the window opens at {opening}", str(size))
        if size == (640, 480):
            desktop.xdotool("windowmove", "--sync", window, "0", "0")
            expect_on_screen(desktop, expected, WIDTH, HEIGHT, "1x")
            desktop.xdotool("windowsize", "--sync", window, "1280", "960")
            expect_on_screen(desktop, scaled(expected, WIDTH, 2), 2 * WIDTH, 2 * HEIGHT, "2x")
            # Between two whole scales: the smaller one, centred on black.
            desktop.xdotool("windowsize", "--sync", window, "1000", "800")
            expect_on_screen(desktop, centred(expected, WIDTH, HEIGHT, 1000, 800), 1000, 800,
                             "centred")
        end_with_key(desktop, demo, window)


def case_keys(desktop):
    """Every key press ends the wait with status 0, whatever the modifiers, Ctrl-C included."""
    for key in ["a", "7", "space", "Return", "Escape", "Tab", "BackSpace", "F1", "F12", "Up",
                "Insert", "Delete", "Home", "Prior", "Pause", "Menu", "shift+a", "alt+x", "ctrl+c"]:
        demo = desktop.start_demo()
        window = desktop.window_of(demo)
        desktop.focus(window)
        desktop.xdotool("key", key)
        expect_ending(demo, 0, "", f"key {key}")


def case_no_keystroke(desktop):
    """Modifiers, GUI and lock keys alone, and key releases, leave the demo waiting."""
    demo = desktop.start_demo()
    window = desktop.window_of(demo)
    desktop.focus(window)
    for action, key in [("key", "Shift_L"), ("key", "Control_L"), ("key", "Alt_L"),
                        ("key", "Alt_R"), ("key", "ISO_Level3_Shift"), ("key", "Super_L"),
                        ("key", "Caps_Lock Caps_Lock"), ("key", "Num_Lock"),
                        ("key", "Scroll_Lock"), ("keyup", "Return")]:
        desktop.xdotool(action, *key.split())
        time.sleep(1)
        running = demo.running()
        checks.require(running, f"{action} {key} leaves the demo waiting",
                       "" if running else str(demo.finish()))
    end_with_key(desktop, demo, window)


def case_type_ahead(desktop):
    """A key that arrives while the demo is not reading its events is not lost."""
    demo = desktop.start_demo()
    window = desktop.window_of(demo)
    # Frozen right after its window appeared, the demo cannot take the key until it goes on.
    os.kill(demo.pid, signal.SIGSTOP)
    try:
        desktop.focus(window)
        desktop.xdotool("key", "a")
    finally:
        os.kill(demo.pid, signal.SIGCONT)
    expect_ending(demo, 0, "", "key sent while the demo was stopped")


def case_break(desktop):
    """Ctrl-Break and the terminal's SIGINT: "^C", status 255. SIGTERM and SIGHUP kill. A SIGINT
    that comes while the wait sleeps wins over a key right after it, every time."""
    for how, what, status, stderr in [("key", "ctrl+Pause", 255, "^C\n"),
                                      ("key", "ctrl+Scroll_Lock", 255, "^C\n"),
                                      ("signal", signal.SIGINT, 255, "^C\n"),
                                      ("signal", signal.SIGTERM, -signal.SIGTERM, ""),
                                      ("signal", signal.SIGHUP, -signal.SIGHUP, ""),
                                      *[("signal then key", signal.SIGINT, 255, "^C\n")] * 8]:
        demo = desktop.start_demo()
        window = desktop.window_of(demo)
        if how == "key":
            desktop.focus(window)
            desktop.xdotool("key", what)
        elif how == "signal":
            os.kill(demo.pid, what)
        else:
            # Stopped in its wait, the demo finds both there when it goes on: the signal first.
            # Pinned to one CPU, its main thread often takes the key before the break watcher
            # runs: the wait must look at the break before the key.
            desktop.focus(window)
            cpu = min(os.sched_getaffinity(0))
            for thread in os.listdir(f"/proc/{demo.pid}/task"):
                os.sched_setaffinity(int(thread), {cpu})
            os.kill(demo.pid, signal.SIGSTOP)
            try:
                os.kill(demo.pid, what)
                desktop.xdotool("key", "a")
            finally:
                os.kill(demo.pid, signal.SIGCONT)
        expect_ending(demo, status, stderr, f"{how} {what}")


class HeldDisplay:
    """The desktop's X server behind a TCP port of our own, answering nobody until released: a
    program that connects is held in its start-up."""

    def __init__(self, desktop):
        self.target = "/tmp/.X11-unix/X" + desktop.name[1:]
        self.listener = socket.socket()
        for number in range(100, 200):
            try:
                self.listener.bind(("127.0.0.1", 6000 + number))
                break
            except OSError:
                continue
        else:
            checks.require(False, "a free TCP port from 6100 to 6199 for the held display")
        self.name = f"127.0.0.1:{number}"
        self.listener.listen()
        self.connected = threading.Event()
        self.released = threading.Event()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:  # closed
                return
            self.connected.set()
            threading.Thread(target=self.forward, args=(client,), daemon=True).start()

    def forward(self, client):
        self.released.wait()
        server = socket.socket(socket.AF_UNIX)
        server.connect(self.target)
        for source, sink in [(client, server), (server, client)]:
            threading.Thread(target=self.pump, args=(source, sink), daemon=True).start()

    @staticmethod
    def pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()


def case_early_break(desktop):
    """A SIGINT while the demo is still starting (held in its first call to the X server) is kept
    for the key wait: "^C", status 255."""
    held = HeldDisplay(desktop)
    try:
        demo = Demo(desktop.args.demo, {**desktop.env, "DISPLAY": held.name}, desktop.folder)
        desktop.demos.append(demo)
        checks.require(held.connected.wait(10), "the demo connects to the X server")
        os.kill(demo.pid, signal.SIGINT)
        held.released.set()
        expect_ending(demo, 255, "^C\n", "SIGINT during start-up")
    finally:
        held.close()


def case_size_hints(desktop):
    """The window tells the window manager its minimum size, 640x480, with SDL's software renderer
    and with its default one (OpenGL, for which SDL makes the window anew)."""
    default = {key: value for key, value in desktop.env.items()
               if key not in ("SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION")}
    # Mesa keeps allocations of the driver it unloads at exit, where leak checking (in sanitizer
    # builds) can no longer name them; the software renderer's run checks the demo's own.
    unchecked = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    for name, env in [("software", desktop.env),
                      ("default", {**default, "LIBGL_ALWAYS_SOFTWARE": "1",
                                   "ASAN_OPTIONS": unchecked})]:
        demo = desktop.start_demo(env)
        window = desktop.window_of(demo)
        hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], env=env,
                               capture_output=True, text=True, timeout=10).stdout
        checks.require(f"program specified minimum size: {WIDTH} by {HEIGHT}" in hints,
                       f"{name} renderer: WM_NORMAL_HINTS has a minimum size of {WIDTH}x{HEIGHT}",
                       repr(hints))
        end_with_key(desktop, demo, window)


def case_desktop_gone(desktop):
    """A window destroyed by someone else ends the wait like a close; so does losing the X
    connection (the client killed, or the server), with one line. No spinning, every time."""
    for what, stderr in [("windowclose", ""), ("windowkill", DESKTOP_GONE),
                         ("server killed", DESKTOP_GONE)] * 3:
        # The server is killed: each run on a desktop of its own.
        own = Desktop(desktop.args, desktop.folder)
        try:
            demo = own.start_demo()
            window = own.window_of(demo)
            ticks = demo.cpu_ticks()
            if what == "server killed":
                own.kill_server()
            else:
                own.xdotool(what, window)
            expect_ending(demo, 0, stderr, what, timeout=2)
            used = demo.cpu_seconds - ticks / TICKS_PER_SECOND
            checks.require(used < 0.5, f"{what}: under 0.5 s of CPU time on the way out",
                           f"{used:.2f} s")
        finally:
            own.close()


def case_job_control(desktop):
    """The signals a user or the shell sends reach the main thread only: every other thread
    blocks them. A burst of stops and continues leaves the demo waiting for its key."""
    demo = desktop.start_demo()
    window = desktop.window_of(demo)
    asynchronous = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGTSTP,
                    signal.SIGTTIN, signal.SIGTTOU, signal.SIGCONT, signal.SIGWINCH]

    def other_threads():
        threads = [t for t in os.listdir(f"/proc/{demo.pid}/task") if t != str(demo.pid)]
        return threads or None  # the break watcher runs while the demo waits

    for thread in wait_until(other_threads, 10, "the break watcher thread"):
        with open(f"/proc/{demo.pid}/task/{thread}/status") as status:
            fields = dict(line.split(":", 1) for line in status)
        blocked = int(fields["SigBlk"], 16)
        open_to = [s.name for s in asynchronous if not blocked & (1 << (s - 1))]
        checks.require(not open_to, f"thread {fields['Name'].strip()} blocks the asynchronous "
                       "signals", f"it takes {', '.join(open_to)}")
    for _ in range(200):
        os.kill(demo.pid, signal.SIGTSTP)
        time.sleep(0.005)
        os.kill(demo.pid, signal.SIGCONT)
        time.sleep(0.005)
    end_with_key(desktop, demo, window)


def case_close_request(desktop):
    """The window manager's close request ends the wait like a key: status 0."""
    demo = desktop.start_demo()
    window = desktop.window_of(demo)
    desktop.x.request_close(int(window))
    expect_ending(demo, 0, "", "WM_DELETE_WINDOW")


def case_idle_cpu(desktop):
    """Waiting for the key costs no CPU time: a few clock ticks and wakeups over three seconds."""
    demo = desktop.start_demo()
    window = desktop.window_of(demo)
    time.sleep(0.5)
    ticks, wakeups = demo.cpu_ticks(), demo.wakeups()
    time.sleep(3)
    ticks, wakeups = demo.cpu_ticks() - ticks, demo.wakeups() - wakeups
    print(f"while waiting 3 s: {ticks} clock ticks ({TICKS_PER_SECOND}/s), {wakeups} wakeups")
    checks.require(ticks <= 3, "the waiting demo uses at most 3 clock ticks in 3 s", str(ticks))
    # A timer or a polling loop shows here long before it shows in the clock ticks.
    checks.require(wakeups <= 3, "the waiting demo wakes up at most 3 times in 3 s", str(wakeups))
    end_with_key(desktop, demo, window)


def case_no_display(args, folder):
    """Without a desktop (and without a terminal) no window opens: guard message, status 1."""
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    for name, extra in [("no DISPLAY", {}), ("DISPLAY without a server", {"DISPLAY": ":999"})]:
        demo = Demo(args.demo, {**environment, **extra}, folder)
        try:
            status, out, err = demo.finish()
        finally:
            demo.stop()
        lines = err.splitlines()
        checks.require(status == 1 and out == "" and lines and lines[-1] == GUARD,
                       f"{name}: status 1, the guard's message last",
                       f"status {status}, stdout {out!r}, stderr {err!r}")
        checks.require(any("window:" in line for line in lines[:-1]),
                       f"{name}: a line says why the window did not open", repr(err))


DESKTOP_CASES = {
    "picture": case_picture,
    "keys": case_keys,
    "no_keystroke": case_no_keystroke,
    "type_ahead": case_type_ahead,
    "break": case_break,
    "early_break": case_early_break,
    "size_hints": case_size_hints,
    "desktop_gone": case_desktop_gone,
    "close_request": case_close_request,
    "job_control": case_job_control,
    "idle_cpu": case_idle_cpu,
}


def main():
    case = chosen_case({**DESKTOP_CASES, "no_display": case_no_display})
    parser = argparse.ArgumentParser()
    parser.add_argument("--demo", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("case")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="varnok52-window-") as folder:
        try:
            if case is case_no_display:
                case(args, folder)
            else:
                checks.require_tools(*TOOLS)
                desktop = Desktop(args, folder)
                try:
                    case(desktop)
                finally:
                    desktop.close()
        except (subprocess.SubprocessError, OSError) as failure:
            checks.expect(False, f"{args.case} runs to its end", str(failure))
    checks.finish()


if __name__ == "__main__":
    main()
