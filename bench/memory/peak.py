#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Peak memory of the catalog inspector over dense lists, as a multiple of the answer.

    peak.py BUILD CORPUS [SCALE]

Each shape is written once into CORPUS; the loopback panel runs in its own process, and the peak
resident size of each inspector run is read from the kernel when it ends (wait4).
"""
import json
import os
import random
import subprocess
import sys
import tempfile

gen = os.environ.get("VELMOR_GEN_CORPUS")

WORDS = ["Show", "Haber", "Spor", "Sinema", "Çocuk", "Belgesel", "Müzik", "Kanal", "News", "Max", "Gold"]


def dense_live(n, out, rng):
    # the fields a bare panel sends, nothing else
    items = [{"num": i, "name": "TR: %s %d HD" % (rng.choice(WORDS), i), "stream_id": i,
              "stream_icon": "http://l.tv/%d.png" % i, "category_id": str(rng.randint(1, 50))}
             for i in range(1, n + 1)]
    json.dump(items, open(out, "w", encoding="utf-8"), ensure_ascii=False, separators=(",", ":"))


def dense_vod(n, out, rng):
    items = [{"name": "%s %d (%d)" % (rng.choice(WORDS), i, rng.randint(1960, 2025)), "stream_id": i,
              "stream_icon": "http://i.tv/%d.jpg" % i, "rating": "%.1f" % (rng.random() * 10),
              "category_id": str(rng.randint(1, 50)), "container_extension": "mkv"}
             for i in range(1, n + 1)]
    json.dump(items, open(out, "w", encoding="utf-8"), ensure_ascii=False, separators=(",", ":"))


def dense_series(n, out, rng):
    items = [{"name": "%s %d" % (rng.choice(WORDS), i), "series_id": i, "cover": "http://i.tv/%d.jpg" % i,
              "genre": "Dram", "releaseDate": "2001-05-01", "category_id": str(rng.randint(1, 50))}
             for i in range(1, n + 1)]
    json.dump(items, open(out, "w", encoding="utf-8"), ensure_ascii=False, separators=(",", ":"))


def dense_m3u(n, out, rng):
    with open(out, "w", encoding="utf-8") as f:
        f.write("#EXTM3U\n")
        for i in range(1, n + 1):
            f.write('#EXTINF:-1 tvg-logo="http://l.tv/%d.png" group-title="G%d",%s %d\nhttp://s.tv/%d.ts\n'
                    % (i, rng.randint(1, 50), rng.choice(WORDS), i, i))


MAKERS = {"dense-live": dense_live, "dense-vod": dense_vod, "dense-series": dense_series, "dense-m3u": dense_m3u}
if sys.argv[1] == "--make":
    MAKERS[sys.argv[2]](int(sys.argv[3]), sys.argv[4], random.Random(7))
    sys.exit(0)

build, corpus = sys.argv[1], sys.argv[2]
scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
os.makedirs(corpus, exist_ok=True)


def generated(kind, n):
    # made by another process: a child starts with this one's peak, which must stay small
    path = os.path.join(corpus, "%s-%d.%s" % (kind, n, "m3u" if kind.endswith("m3u") else "json"))
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        maker = [sys.argv[0], "--make"] if kind in MAKERS else [gen]
        subprocess.run([sys.executable] + maker + [kind, str(n), path], check=True)
    return path


def peak_of(args, env=None):
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    err = p.stderr.read().decode(errors="replace")
    if status != 0:
        sys.exit("%s failed: %s" % (" ".join(args), err))
    return usage.ru_maxrss * 1024


n = lambda k: int(k * scale)
shapes = [  # (label, inspector command, generator kind, entries)
    ("panel live, dense", "live", "dense-live", n(1000000)),
    ("panel live, generated", "live", "live", n(300000)),
    ("panel movies, dense", "movies", "dense-vod", n(800000)),
    ("panel movies, generated", "movies", "vod", n(400000)),
    ("panel series, dense", "series", "dense-series", n(800000)),
    ("panel series, generated", "series", "series", n(200000)),
    ("m3u file, dense", "m3u", "dense-m3u", n(1000000)),
    ("m3u file, generated", "m3u", "m3u", n(400000)),
]
tool = os.path.join(build, "tools/catalog/velmor-catalog")
with tempfile.TemporaryDirectory() as d:
    cats = '[{"category_id":"1","category_name":"TR | Ulusal"},{"category_id":"2","category_name":"Spor"}]'
    with open(os.path.join(d, "account.json"), "w") as f:
        f.write('{"user_info":{"auth":1,"status":"Active"}}')
    for kind in ("live", "vod", "series"):
        with open(os.path.join(d, "get_%s_categories.json" % kind), "w") as f:
            f.write(cats)
    files = [(label, cmd, generated(kind, count), count) for label, cmd, kind, count in shapes]
    bench = os.path.join(build, "bench/panel/velmor-bench-panel")
    for label, cmd, path, count in files:
        action = {"live": "get_live_streams", "movies": "get_vod_streams", "series": "get_series",
                  "m3u": "list"}[cmd]
        for old in os.listdir(d):
            if old.startswith(("get_live_streams", "get_vod_streams", "get_series.", "list")):
                os.remove(os.path.join(d, old))
        os.symlink(path, os.path.join(d, action + (".m3u" if cmd == "m3u" else ".json")))
        panel = subprocess.Popen([os.path.join(build, "tests/fixtures/velmor-testpanel"), "--dir", d],
                                 stdout=subprocess.PIPE, text=True)
        port = panel.stdout.readline().split()[1]
        env = dict(os.environ, VELMOR_PASSWORD="pass")
        size = os.path.getsize(path)
        try:
            if cmd == "m3u":
                peak = peak_of([tool, "m3u", path])
            else:
                peak = peak_of([tool, "xtream", "127.0.0.1:" + port, "user", cmd], env)
            print("inspector %-24s %8d entries, %6.1f MB answer: peak %6.1f MB = %.2f x the answer "
                  "(target <= 3), %.0f bytes per entry" % (label, count, size / 1e6, peak / 1e6, peak / size,
                                                           peak / count))
            sys.stdout.flush()
            kind = "m3u:/list.m3u" if cmd == "m3u" else cmd
            subprocess.run([bench, "memory", port, kind, str(size)], check=True)
            sys.stdout.flush()
        finally:
            panel.terminate()
            panel.wait()
