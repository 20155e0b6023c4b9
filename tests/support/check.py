"""What every test script shares: checks that count, tools that must be there, waiting, and the
case a script runs. Each check prints `ok - NAME` or `FAILED - NAME DETAIL`, the last line counts
them, and the status is 1 unless every check passed and there was at least one. CTest runs the
scripts with this folder in PYTHONPATH; by hand: `PYTHONPATH=tests/support python3 SCRIPT ...`."""
import shutil
import sys
import time


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def expect(self, condition, name, detail=""):
        if condition:
            self.passed += 1
            print(f"ok - {name}")
        else:
            self.failed += 1
            print(f"FAILED - {name} {detail}")
        return condition

    def require(self, condition, name, detail=""):
        """As expect, but a failure ends the test there (finally blocks still clean up): what
        follows would only fail for the same reason."""
        if not self.expect(condition, name, detail):
            self.finish()
        return condition

    def require_tools(self, *tools):
        """A missing tool fails the test: it must never pass by skipping."""
        missing = [tool for tool in tools if shutil.which(tool) is None]
        self.require(not missing, "the tools it needs are installed",
                     f"missing: {' '.join(missing)} (see scripts/debian-packages.txt)")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        sys.exit(1 if self.failed or not self.passed else 0)


def wait_for(condition, timeout=10.0, step=0.05):
    """The condition's value once it holds, or its last value after TIMEOUT seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def chosen_case(cases):
    """The case named last on the command line. `SCRIPT --list` prints the cases' names, one a
    line, and ends: CMake makes a test of each, so the script's table is the only list."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(cases))
        sys.exit(0)
    if len(sys.argv) < 2 or sys.argv[-1] not in cases:
        sys.exit(f"usage: {sys.argv[0]} ... CASE ({', '.join(cases)}) or --list")
    return cases[sys.argv[-1]]
