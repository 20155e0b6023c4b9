"""An Xvfb of our own on a free display number (the window tests and the window benchmark)."""

import os
import subprocess


class XServer:
    def __init__(self, width, height):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        # Empty when Xvfb could not start.
        self.name = ":" + number if number else ""

    def close(self):
        self.process.terminate()
        self.process.wait()
