"""What the terminal tests share: the signals that end a program, ending the demo with a key, and
reading the coloured cells tmux shows."""
import os
import re
import signal
import subprocess

from check import wait_for

# Every signal whose default action ends a program and that a program can catch (signal(7)):
# the classic ones and the real-time range.
FATAL_SIGNALS = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP,
                 signal.SIGABRT, signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV,
                 signal.SIGUSR2, signal.SIGPIPE, signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT,
                 signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM, signal.SIGPROF, signal.SIGIO,
                 signal.SIGPWR, signal.SIGSYS] + list(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))


def signal_name(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"


def end_with_key(checks, label, folder, environment):
    """Types a key into the terminal window under the pointer, where the demo runs from a script
    that writes `stty -g` to FOLDER/before and FOLDER/after and its status to FOLDER/status."""
    subprocess.run(["xdotool", "mousemove", "200", "200", "key", "a"], env=environment)
    # The shell creates the file before stty has written to it.
    status = wait_for(lambda: os.path.exists(f"{folder}/after")
                      and os.path.getsize(f"{folder}/after") > 0)
    checks.expect(status and open(f"{folder}/status").read() == "0\n",
                  f"{label}: a key ends it: status 0")
    before = open(f"{folder}/before").read() if status else ""
    after = open(f"{folder}/after").read() if status else ""
    checks.expect(status and before == after, f"{label}: stty -g the same",
                  f"before {before.strip()}, after {after.strip()}")


def xterm_colour(index):
    """The xterm 256-colour palette above the 16 system colours."""
    if index >= 232:
        level = 8 + 10 * (index - 232)
        return (level, level, level)
    index -= 16
    levels = [0, 95, 135, 175, 215, 255]
    return (levels[index // 36], levels[index // 6 % 6], levels[index % 6])


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(captured):
    """capture-pane -p -e output as rows of (character, foreground, background), colours as RGB
    or None for the terminal's default. Attributes carry over from one line to the next, as
    tmux writes only what changes."""
    rows = []
    fg = bg = None
    for line in captured.split("\n"):
        row = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                    elif p in (39, 49):
                        fg, bg = (None, bg) if p == 39 else (fg, None)
                    elif p in (38, 48) and params[i + 1] == 2:
                        colour = tuple(params[i + 2:i + 5])
                        fg, bg = (colour, bg) if p == 38 else (fg, colour)
                        i += 4
                    elif p in (38, 48) and params[i + 1] == 5:
                        colour = xterm_colour(params[i + 2])
                        fg, bg = (colour, bg) if p == 38 else (fg, colour)
                        i += 2
                    i += 1
                at = match.end()
                continue
            if line[at] == "\x1b":  # some other sequence: not part of the picture
                end = re.compile(r"\x1b[\[\]()][0-9;?]*[ -/]*[@-~]?").match(line, at)
                at = end.end() if end else at + 1
                continue
            row.append((line[at], fg, bg))
            at += 1
        rows.append(row)
    return rows


def is_symbol(character):
    return "\u2580" <= character <= "\u259f" or "\U0001fb00" <= character <= "\U0001fb3b"


def brightest(row):
    """The brightest grey shown in a row of cells: lit parts of symbols and lit backgrounds."""
    level = 0
    for character, fg, bg in row:
        if is_symbol(character) and fg:
            level = max(level, min(fg))
        if character != "\u2588" and bg:
            level = max(level, min(bg))
    return level
