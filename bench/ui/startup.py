# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the real program under its own Xvfb against its own backend and the loopback panel.
Prints figures; asserts nothing about them."""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import localrun as e2e  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
N = 100000


def corpus():
    out = os.path.join(os.environ.get("VELMOR_CORPUS_DIR", os.path.join(BUILD, "corpus")), "panel-live-%d.json" % N)
    if not os.path.exists(out) or os.path.getsize(out) == 0:
        os.makedirs(os.path.dirname(out), exist_ok=True)
        gen = os.environ.get("VELMOR_GEN_CORPUS", os.path.join(BUILD, "..", "..", "shared", "tools", "gen_corpus.py"))
        subprocess.run([sys.executable, gen, "live", str(N), out], check=True)
    return out


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1)) / 1024


def run_player(run, data, label):
    log = os.path.join(run.tmp, "velmor-%s.log" % label)
    p = run.player(data, log)
    return p, log


def main():
    live = corpus()
    run = e2e.Run(BUILD)
    try:
        run.display()
        run.accessibility_bus()  # a desktop has a session bus; without one every store call waits for autolaunch
        run.backend()
        folder = os.path.join(run.tmp, "panel")
        os.makedirs(folder)
        with open(os.path.join(folder, "account.json"), "w") as f:
            json.dump({"user_info": {"auth": 1, "status": "Active", "exp_date": "4102444800"}}, f)
        with open(os.path.join(folder, "get_live_categories.json"), "w") as f:
            json.dump([{"category_id": str(i), "category_name": "Grup %d" % i} for i in range(1, 151)], f)
        os.symlink(live, os.path.join(folder, "get_live_streams.json"))
        run.panel(folder, "demo", "demo")
        data = os.path.join(run.tmp, "player")

        p, log = run_player(run, data, "first")
        first = float(e2e.wait_line(log, r"first frame of firstRun at (\d+) ms", 60).group(1))
        splash = float(e2e.wait_line(log, r"first frame of splash at (\d+) ms", 1).group(1))
        phase = float(e2e.wait_line(log, r"phase needsPlaylist at (\d+) ms", 1).group(1))
        time.sleep(1)
        print("first-run screen: first frame %.0f ms after process start (splash %.0f ms, start-up decided the "
              "phase at %.0f ms), resident %.0f MB" % (first, splash, phase, rss_mb(p.pid)))
        code = None
        end = time.time() + 30
        while not code and time.time() < end:
            found = run.newest_device()
            code = found[0] if found else None
            time.sleep(0.2)
        run.add_through_activation_page(code, run.device_key(code), "Büyük liste", "demo", "demo")
        e2e.wait_line(log, r"catalog of %d channels ready" % N, 120)
        time.sleep(1)
        print("resident memory, %d channels loaded (after adding): %.0f MB" % (N, rss_mb(p.pid)))
        p.terminate()
        p.wait(10)

        for attempt in range(3):
            p, log = run_player(run, data, "cached%d" % attempt)
            shell = float(e2e.wait_line(log, r"first frame of shell at (\d+) ms", 60).group(1))
            ready_phase = float(e2e.wait_line(log, r"phase ready at (\d+) ms", 1).group(1))
            ready = float(e2e.wait_line(log, r"catalog of %d channels ready at (\d+) ms" % N, 120).group(1))
            time.sleep(1)
            print("home shell (cached playlist, %d channels): first frame %.0f ms (phase ready at %.0f ms), "
                  "catalogue loaded %.0f ms, resident %.0f MB" % (N, shell, ready_phase, ready,
                                                                 rss_mb(p.pid)))
            p.terminate()
            p.wait(10)
    finally:
        run.stop()


main()
