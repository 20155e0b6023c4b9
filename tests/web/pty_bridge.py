#!/usr/bin/env python3
"""Runs a command on a pseudo-terminal of COLUMNS x ROWS cells (no pixel size, as editors' ptys
have none) and relays it: the program's output to standard output, standard input to the
program as typed. Exits with the program's status.
Usage: pty_bridge.py COLUMNS ROWS COMMAND..."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios

columns, rows, command = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
pid, master = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    os.execvp(command[0], command)
watched = [master, 0]
while master in watched:
    for fd in select.select(watched, [], [])[0]:
        try:
            data = os.read(fd, 1 << 16)
        except OSError:  # the program ended and its terminal went
            data = b""
        if fd == master:
            if not data:
                watched.remove(master)
            else:
                os.write(1, data)
        elif data:
            os.write(master, data)
        else:
            watched.remove(0)
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
