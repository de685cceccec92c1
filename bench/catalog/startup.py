# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up of the real program with a large M3U playlist, under its own Xvfb, backend and loopback
M3U host. For each size: process start to the first frame showing the catalog (first and second
start of a device that has the playlist), CPU while loading and in the idle time after, peak and
idle resident memory; then the same pinned to two cores. Prints figures; asserts nothing.

    startup.py BUILD [SIZES]      SIZES: comma-separated channel counts (default 10000,100000,1000000)
    VELMOR_BENCH_IDLE=S           idle seconds measured after the list shows (default 30)
    VELMOR_BENCH_PINS=0,1;-       CPU sets to run under, "-" for none (default "-;0,1")"""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import localrun as e2e  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
SIZES = [int(s) for s in (sys.argv[2] if len(sys.argv) > 2 else "10000,100000,1000000").split(",")]
IDLE = float(os.environ.get("VELMOR_BENCH_IDLE", "30"))
PINS = os.environ.get("VELMOR_BENCH_PINS", "-;0,1").split(";")
HERE = os.path.dirname(os.path.abspath(__file__))


def corpus(n):
    out = os.path.join(os.environ.get("VELMOR_CORPUS_DIR", os.path.join(BUILD, "corpus")), "m3u-big-%d.m3u" % n)
    if not os.path.exists(out) or os.path.getsize(out) == 0:
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "gen_m3u.py"), str(n), out], check=True)
    return out




def status_mb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(key + r":\s+(\d+)", f.read()).group(1)) / 1024


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def start(run, data, label, pin):
    log = os.path.join(run.tmp, "velmor-%s.log" % label)
    env = dict(os.environ, VELMOR_API_BASE_URL=run.backend_url, QT_QPA_PLATFORM="xcb")
    args = [os.path.join(BUILD, "bin/velmor"), "--data-dir", data]
    if pin != "-":
        args = ["taskset", "-c", pin] + args
    if os.environ.get("VELMOR_BENCH_WRAP") and label.endswith("second"):  # e.g. a profiler's command line
        args = os.environ["VELMOR_BENCH_WRAP"].split() + args
    t0 = time.monotonic() * 1000
    return run.start(args, open(log, "w"), env=env), log, t0


def outcome(log, seconds):
    """(channels, drawn at ms, error line or None) once the load has ended and its frame is drawn."""
    m = e2e.wait_line(log, r"catalog of (\d+) channels drawn at (\d+) ms", seconds)
    with open(log, encoding="utf-8", errors="replace") as f:
        err = re.findall(r"catalog: (.*)", f.read())
    return int(m.group(1)), float(m.group(2)), (err[-1] if err else None)


def main():
    run = e2e.Run(BUILD)
    try:
        run.world()
        folder = os.path.join(run.tmp, "host")
        os.makedirs(folder)
        for n in SIZES:
            os.symlink(corpus(n), os.path.join(folder, "list-%d.m3u" % n))
        run.panel(folder, "demo", "demo", seconds=120)
        print("machine: %d cores; load average at the start %s" % (os.cpu_count(), load()))
        # One device per size (registrations are rate-limited); the pinned starts reuse it.
        for n in SIZES:
            data = os.path.join(run.tmp, "player-%d" % n)
            p, log, t0 = start(run, data, "add-%d" % n, "-")
            e2e.wait_line(log, r"first frame of firstRun at", 60)
            code = run.registered_code()
            run.add_through_activation_page(code, run.device_key(code), "Liste %d" % n, "", "",
                                            m3u_url="%s/list-%d.m3u" % (run.panel_url, n))
            e2e.wait_line(log, r"catalog of \d+ channels drawn", 300)
            p.terminate()
            p.wait(20)
            for pin in PINS:
                for attempt in ("first", "second"):
                    p, log, t0 = start(run, data, "%d-%s-%s" % (n, pin.replace(",", ""), attempt), pin)
                    before = load()
                    count, drawn, err = outcome(log, 300)
                    loading_cpu = e2e.cpu_seconds(p.pid)
                    peak = status_mb(p.pid, "VmHWM")
                    wall = drawn - t0
                    time.sleep(IDLE)
                    idle_cpu = e2e.cpu_seconds(p.pid) - loading_cpu
                    idle = status_mb(p.pid, "VmRSS")
                    print("%7d channels, cpus %-3s %-6s start: %s at %5.0f ms%s; CPU %.2f s while loading "
                          "(%.2f cores), %.2f s in the %.0f s after (%.1f %% of a core); peak %.0f MB, idle %.0f MB; "
                          "load %s" % (n, pin, attempt, "%d drawn" % count, wall,
                                       " (" + err + ")" if err else "", loading_cpu,
                                       loading_cpu / (wall / 1000), idle_cpu, IDLE, 100 * idle_cpu / IDLE, peak,
                                       idle, before), flush=True)
                    with open(log, encoding="utf-8", errors="replace") as f:
                        marks = re.findall(r"boot: (first frame of \w+|phase \w+|catalog of \d+ channels \w+) at (\d+) ms",
                                           f.read())
                    print("        " + ", ".join("%s %.0f" % (what, float(ms) - t0) for what, ms in marks), flush=True)
                    p.terminate()
                    p.wait(20)
    finally:
        if os.environ.get("VELMOR_BENCH_LOGS"):  # keeps the players' logs in this folder
            subprocess.run("cp %s/velmor-*.log %s/" % (run.tmp, os.environ["VELMOR_BENCH_LOGS"]), shell=True)
        run.stop()


# Stopped from outside, it still stops what it started.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
main()
