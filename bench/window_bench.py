#!/usr/bin/env python3
"""The window display against a minimal SDL2 program, under Xvfb: time from start to the first
presented frame, peak memory, CPU while waiting. Prints a table; passes or fails nothing.

Usage: bench/window_bench.py [--build DIR] [--runs N] [--screen WxH]
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "support"))
from xserver import XServer  # noqa: E402

RENDERERS = {
    "software": {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"},
    "default": {},  # whatever SDL picks; here OpenGL on Mesa's software rasteriser
}
IDLE_SECONDS = 3


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {name} for {pid}")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wakeups(pid):
    tasks = os.listdir(f"/proc/{pid}/task")
    return sum(status_field(f"{pid}/task/{task}", "voluntary_ctxt_switches") +
               status_field(f"{pid}/task/{task}", "nonvoluntary_ctxt_switches") for task in tasks)


def run_once(command, env, probe, idle):
    """Milliseconds to the first frame, peak memory in KiB, and (when `idle`) the clock ticks and
    wakeups of IDLE_SECONDS of waiting."""
    read_end, write_end = os.pipe()
    env = {**env, "LD_PRELOAD": probe, "VARNOK52_PROBE_FD": str(write_end)}
    start = time.monotonic_ns()
    process = subprocess.Popen(command, env=env, pass_fds=[write_end], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as report:
            line = report.readline()
        if not line:
            raise RuntimeError(f"{command[0]} ended before presenting a frame")
        frame_ms = (int(line) - start) / 1e6
        ticks = woke = None
        if idle:
            time.sleep(0.5)
            ticks, woke = cpu_ticks(process.pid), wakeups(process.pid)
            time.sleep(IDLE_SECONDS)
            ticks, woke = cpu_ticks(process.pid) - ticks, wakeups(process.pid) - woke
        peak = status_field(process.pid, "VmHWM")
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait()
    return frame_ms, peak, ticks, woke


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build"))
    parser.add_argument("--runs", type=int, default=15)
    # 1024x768: the demo opens at 1x, as large as the minimal window; 1280x1024 gives it 2x.
    parser.add_argument("--screen", default="1024x768")
    args = parser.parse_args()
    minimal = os.path.join(args.build, "bench", "minimal_window")
    programs = {"varnok52-demo": [os.path.join(args.build, "demo", "varnok52-demo")],
                "minimal SDL2": [minimal],
                "  + texture": [minimal, "--texture"]}
    probe = os.path.join(args.build, "bench", "libpresent_probe.so")

    screen = [int(side) for side in args.screen.split("x")]
    server = XServer(*screen)
    if not server.name:
        sys.exit("window_bench: Xvfb did not start")
    base = {key: value for key, value in os.environ.items()
            if key not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_DRIVER")}
    base["DISPLAY"] = server.name
    try:
        print(f"Xvfb {args.screen}, {args.runs} runs each, idle over {IDLE_SECONDS} s")
        print(f"{'renderer':<9} {'program':<18} {'first frame ms':>20} {'peak MiB':>9} "
              f"{'idle ticks':>10} {'wakeups':>8}")
        for renderer, settings in RENDERERS.items():
            env = {**base, **settings}
            results = {name: [] for name in programs}
            for run in range(args.runs):
                for name, command in programs.items():  # taking turns, so drift hits all
                    results[name].append(run_once(command, env, probe, idle=run == 0))
            medians = {}
            for name, runs in results.items():
                times = [frame for frame, _, _, _ in runs]
                peak = statistics.median(peak for _, peak, _, _ in runs) / 1024
                medians[name] = (statistics.median(times), peak)
                print(f"{renderer:<9} {name:<18} {statistics.median(times):>9.1f} "
                      f"(min {min(times):>6.1f}) {peak:>9.1f} {runs[0][2]:>10} {runs[0][3]:>8}")
            ours_time, ours_peak = medians["varnok52-demo"]
            for floor in ("minimal SDL2", "  + texture"):
                floor_time, floor_peak = medians[floor]
                print(f"{renderer:<9} {'ours/' + floor.strip():<18} {ours_time / floor_time:>9.2f}x"
                      f"{'':>11} {ours_peak - floor_peak:>+9.1f}")
    finally:
        server.close()


if __name__ == "__main__":
    main()
