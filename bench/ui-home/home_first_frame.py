# SPDX-License-Identifier: GPL-3.0-or-later
"""The home tab's first frame once start-up reaches ready, with a cached panel playlist of 100 000
live channels and 50 000 movies: the real program under its own Xvfb, backend and loopback panel.
Prints figures; asserts nothing about them."""
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import localrun  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
LIVE, MOVIES = 100000, 50000


def corpus(kind, n):
    folder = os.environ.get("VELMOR_CORPUS_DIR", os.path.join(BUILD, "corpus"))
    out = os.path.join(folder, "panel-%s-%d.json" % (kind, n))
    if not os.path.exists(out) or os.path.getsize(out) == 0:
        os.makedirs(folder, exist_ok=True)
        gen = os.environ.get("VELMOR_GEN_CORPUS", os.path.join(BUILD, "..", "..", "shared", "tools", "gen_corpus.py"))
        subprocess.run([sys.executable, gen, kind, str(n), out], check=True)
    return out


def main():
    live, vod = corpus("live", LIVE), corpus("vod", MOVIES)
    run = localrun.Run(BUILD)
    try:
        run.display()
        run.accessibility_bus()
        run.backend()
        folder = os.path.join(run.tmp, "panel")
        os.makedirs(folder)
        answers = {
            "account": {"user_info": {"auth": 1, "status": "Active", "exp_date": str(int(time.time()) + 5 * 86400)}},
            "get_live_categories": [{"category_id": str(i), "category_name": "Grup %d" % i} for i in range(1, 151)],
            "get_vod_categories": [{"category_id": str(i), "category_name": "Film %d" % i} for i in range(1, 151)],
            "get_series_categories": [],
            "get_series": [],
        }
        for name, value in answers.items():
            with open(os.path.join(folder, name + ".json"), "w") as f:
                json.dump(value, f)
        os.symlink(live, os.path.join(folder, "get_live_streams.json"))
        os.symlink(vod, os.path.join(folder, "get_vod_streams.json"))
        run.panel(folder, "demo", "demo")
        data = os.path.join(run.tmp, "player")

        log = os.path.join(run.tmp, "velmor-first.log")
        p = run.player(data, log)
        code, end = None, time.time() + 30
        while not code and time.time() < end:
            found = run.newest_device()
            code = found[0] if found else None
            time.sleep(0.2)
        run.add_through_activation_page(code, run.device_key(code), "Büyük liste", "demo", "demo")
        localrun.wait_line(log, r"catalog of %d channels ready" % LIVE, 180)
        p.terminate()
        p.wait(10)

        for attempt in range(3):
            log = os.path.join(run.tmp, "velmor-cached%d.log" % attempt)
            p = run.player(data, log)
            ready = float(localrun.wait_line(log, r"phase ready at (\d+) ms", 60).group(1))
            shell = float(localrun.wait_line(log, r"first frame of shell at (\d+) ms", 60).group(1))
            loaded = float(localrun.wait_line(log, r"catalog of %d channels ready at (\d+) ms" % LIVE, 180).group(1))
            time.sleep(5)  # the movie list and the work left for after the first frame
            with open("/proc/%d/status" % p.pid) as f:
                status = f.read()
            mb = {k: int(re.search(k + r":\s+(\d+)", status).group(1)) / 1024 for k in ("VmHWM", "VmRSS")}
            print("home tab (%d channels, %d movies, cached playlist): first frame %.0f ms after ready; "
                  "live catalogue in %.0f ms after ready; memory peak %.0f MB, resident 5 s later %.0f MB"
                  % (LIVE, MOVIES, shell - ready, loaded - ready, mb["VmHWM"], mb["VmRSS"]))
            p.terminate()
            p.wait(10)
    finally:
        run.stop()


main()
