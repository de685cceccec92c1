# SPDX-License-Identifier: GPL-3.0-or-later
"""The loading screen of the real program under Xvfb (software rendering, no vsync): frames drawn per
second and the player's CPU while a catalog load waits on a slow panel answer. Prints figures.

    busy.py BUILD [SECONDS]"""
import json
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import localrun as e2e  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 8




def frames(log):
    with open(log, encoding="utf-8", errors="replace") as f:
        return len(re.findall(r"syncAndRender: frame rendered", f.read()))


def main():
    run = e2e.Run(BUILD)
    try:
        run.world()
        folder = os.path.join(run.tmp, "panel")
        os.makedirs(folder)
        with open(os.path.join(folder, "account.json"), "w") as f:
            json.dump({"user_info": {"auth": 1, "status": "Active", "exp_date": "4102444800"}}, f)
        with open(os.path.join(folder, "get_live_categories.json"), "w") as f:
            json.dump([{"category_id": "1", "category_name": "Grup"}], f)
        with open(os.path.join(folder, "get_live_streams.json"), "w") as f:
            json.dump([{"num": 1, "name": "Kanal", "stream_id": 1, "category_id": "1"}], f)
        run.panel(folder, "demo", "demo")
        data = os.path.join(run.tmp, "player")
        log = os.path.join(run.tmp, "velmor.log")
        os.environ["QT_LOGGING_RULES"] = "velmor.*=true;qt.scenegraph.time.renderloop.debug=true"  # one line a frame
        p = run.player(data, log)
        e2e.wait_line(log, r"first frame of firstRun at", 60)
        code = run.registered_code()
        run.add_through_activation_page(code, run.device_key(code), "Yavaş", "demo", "demo")
        e2e.wait_line(log, r"catalog of \d+ channels drawn", 60)
        p.terminate()
        p.wait(10)
        # The next start waits on the slow answer with its loading screen up.
        with open(os.path.join(folder, "slow-get_live_streams"), "w") as f:
            f.write(str(int((SECONDS + 20) * 1000)))
        log = os.path.join(run.tmp, "velmor-slow.log")
        p = run.player(data, log)
        e2e.wait_line(log, r"first frame of shell at", 60)
        time.sleep(1)
        # The live tab ("Canlı TV" on the rail of the centred 1280 x 800 window) shows the loading state.
        os.system("xdotool mousemove 206 271 click 1")
        time.sleep(1)
        if os.environ.get("VELMOR_BUSY_SHOT"):
            os.system("import -window root %s" % os.environ["VELMOR_BUSY_SHOT"])
        c0, f0, t0 = e2e.cpu_seconds(p.pid), frames(log), time.monotonic()
        time.sleep(SECONDS)
        c1, f1, t1 = e2e.cpu_seconds(p.pid), frames(log), time.monotonic()
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
        print("loading screen over %.1f s: %.0f frames a second, player CPU %.0f %% of a core (load %s)"
              % (t1 - t0, (f1 - f0) / (t1 - t0), 100 * (c1 - c0) / (t1 - t0), load))
        p.terminate()
        p.wait(10)
        if os.environ.get("VELMOR_BUSY_LOG"):
            os.system("cp %s %s" % (log, os.environ["VELMOR_BUSY_LOG"]))
    except Exception:
        os.system("cp %s/*.log /tmp/ 2>/dev/null" % run.tmp) if os.environ.get("VELMOR_BUSY_LOG") else None
        raise
    finally:
        run.stop()


# Stopped from outside, it still stops what it started.
signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
main()
