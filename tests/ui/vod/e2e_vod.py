#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Movies and series in the real program end to end: velmor against the real backend and the
loopback panel serving generated test media, driven through AT-SPI and typed keys as a user would.

    e2e_vod.py BUILD_DIR

The movie tab waits for a slow panel, then shows its grid. A two-minute movie is watched for 40 s
and left: its detail and the home tab offer "Devam et" with the time left, also after a restart,
and resuming starts where it was left. An episode runs out: the next-episode countdown comes and
the next episode starts by itself. "Türkçe" subtitles picked on the account screen are the ones the
next movie shows. "Temizle" on the home tab, confirmed, empties "Devam et" for good.
Screenshots go to $VELMOR_SHOT_DIR when it is set.
"""
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import e2edrive  # noqa: E402
from e2edrive import (app_node, find, focus, key, nodes, press, run_case, scrolled_to, shot, showing,  # noqa: E402
                      starting, type_into, wait_for)
from localrun import Run  # noqa: E402

run = Run(os.path.abspath(sys.argv[1]))
LONG, SUBTITLED, SERIES = 510, 501, 901  # the panel's long movie, the movie with two subtitle tracks
WATCH = 40  # seconds of the long movie watched before leaving it (resumable from 30 s on)
LOAD_DELAY_MS = 6000


def panel_files(folder):
    os.makedirs(folder)
    answers = {
        "account": {"user_info": {"username": "demo", "auth": 1, "status": "Active", "exp_date": "4102444800",
                                  "is_trial": "0", "active_cons": "0", "max_connections": "2"}},
        "get_live_categories": [{"category_id": "1", "category_name": "Ulusal"}],
        "get_live_streams": [{"num": 1, "name": "Anadolu", "stream_id": 101, "category_id": "1"}],
        "get_vod_categories": [{"category_id": "10", "category_name": "Aksiyon"}],
        "get_vod_streams": [
            {"num": 1, "name": "Uzun Film", "stream_id": LONG, "category_id": "10", "added": "1700000002",
             "container_extension": "mkv"},
            {"num": 2, "name": "Altyazılı Film", "stream_id": SUBTITLED, "category_id": "10",
             "added": "1700000001", "container_extension": "mkv"}],
        "get_vod_info": {"info": {"plot": "Bir deneme filmi.", "genre": "Dram", "cast": "Ayşe Yılmaz",
                                  "director": "Cem Kara"}, "movie_data": {}},
        "get_series_categories": [{"category_id": "20", "category_name": "Dram"}],
        "get_series": [{"num": 1, "name": "Deneme Dizisi", "series_id": SERIES, "category_id": "20",
                        "last_modified": "1700000000"}],
        "get_series_info": {"info": {"plot": "İki bölümlük bir dizi."},
                            "episodes": {"1": [
                                {"id": "7000", "episode_num": 1, "title": "Başlangıç", "season": 1,
                                 "container_extension": "mkv"},
                                {"id": "7001", "episode_num": 2, "title": "Devamı", "season": 1,
                                 "container_extension": "mkv"}]}},
    }
    for name, value in answers.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(value, f)


def on_screen(role, name):
    for n in nodes(app_node()):
        try:
            if n.getRoleName() == role and n.name == name and showing(n):
                return True
        except Exception:
            pass
    return False


CLOCK = re.compile(r"(?:(\d+):)?(\d\d):(\d\d)")


def elapsed(reveal=True):
    """The player's elapsed time as it reads on screen, in seconds (None while it shows none).
    reveal: Down first, which brings back the overlay that hides while the movie plays."""
    if reveal:
        key("Down")
        time.sleep(0.3)  # the overlay fades in
    for n in nodes(app_node()):
        try:
            m = CLOCK.fullmatch(n.name or "") if n.getRoleName() == "label" and showing(n) else None
        except Exception:
            continue
        if m:
            return int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + int(m.group(3))
    return None


def elapsed_reaches(seconds, within):
    end = time.time() + within
    last = None
    while time.time() < end:
        last = elapsed()
        if last is not None and last >= seconds:
            return last
        time.sleep(1)
    labels = [n.name for n in nodes(app_node()) if n.getRoleName() == "label" and showing(n)]
    raise AssertionError("the player's time stayed at %r, short of %d s (labels: %s)" % (last, seconds, labels))


def log_text():
    with open(os.path.join(run.tmp, "velmor.log"), errors="replace") as f:
        return f.read()


def start_app(first=False):
    app = run.player(os.path.join(run.tmp, "player"), os.path.join(run.tmp, "velmor.log"), accessible=True)
    if first:
        find("heading", "Yeni playlist", seconds=90)
    return app


def restart(app):
    app.terminate()
    app.wait(20)
    app = start_app()
    find("page tab", "Ana sayfa", seconds=60)
    return app


def open_tab(name):
    press(find("page tab", name, seconds=30))


def open_poster(title):
    card = starting("push button", title, seconds=40)
    focus(card)
    key("Return")
    find("heading", title, seconds=20)


def leave_player():
    key("Escape")
    wait_for("the player did not close", lambda: elapsed(reveal=False) is None, 20)


def main():
    e2edrive.world(run, sound=False)
    folder = os.path.join(run.tmp, "panel")
    panel_files(folder)
    slow = os.path.join(folder, "slow-get_vod_streams")
    with open(slow, "w") as f:
        f.write(str(LOAD_DELAY_MS))
    run.panel(folder, "demo", "gizli 1", media=True)
    app = start_app(first=True)
    type_into(find("text", "Sunucu adresi"), run.panel_url)
    type_into(find("text", "Kullanıcı adı"), "demo")
    type_into(find("password text"), "gizli 1")
    press(find("push button", "Ekle ve yükle"))

    # The movie list is slow to come: the tab waits with its spinner, then shows the grid.
    open_tab("Filmler")
    spinner = find("progress bar", "Yükleniyor", seconds=30)
    shot("e2e-vod-loading")
    os.remove(slow)
    starting("push button", "Uzun Film", seconds=40)
    assert not showing(spinner), "the spinner stayed over the grid"

    # What the detail page shows a screen reader reads: the facts, the plot and the credits.
    open_poster("Uzun Film")
    find("label", "Film", seconds=10)
    find("label", "Bir deneme filmi.", seconds=10)
    for credit in ("Tür: Dram", "Oyuncular: Ayşe Yılmaz", "Yönetmen: Cem Kara"):
        find("label", credit)

    # Watch the long movie for 40 s and leave it.
    press(find("push button", "İzle"))
    elapsed_reaches(WATCH, within=WATCH + 60)
    shot("e2e-vod-player")
    leave_player()
    play = starting("push button", "Devam et · ", seconds=20)
    assert play.name == "Devam et · 1 dk kaldı", play.name
    find("push button", "Baştan başla")
    shot("e2e-vod-detail-resume")
    key("Escape")
    open_tab("Ana sayfa")
    find("heading", "Devam et", seconds=20)
    find("push button", "Uzun Film, 1 dk kaldı")
    shot("e2e-vod-home-resume")

    # An episode runs out: the countdown names the next one, which then starts by itself.
    open_tab("Diziler")
    open_poster("Deneme Dizisi")
    press(find("push button", "S01B01 izle"))
    find("label", "S01B01 · Başlangıç", seconds=30)
    starting("label", "Sonraki bölüm ", seconds=60)
    find("label", "S01B02 · Devamı")
    shot("e2e-vod-countdown")
    wait_for("the next episode did not start", lambda: on_screen("label", "S01B02 · Devamı") and not any(
        (n.name or "").startswith("Sonraki bölüm ") and showing(n) for n in nodes(app_node())
        if n.getRoleName() == "label"), 30)
    elapsed_reaches(2, within=30)
    shot("e2e-vod-next-episode")
    leave_player()
    key("Escape")

    # Turkish subtitles picked on the account screen are the ones the next movie opens with.
    open_tab("Hesap")
    press(scrolled_to("push button", "Altyazı"))
    press(find("radio button", "Türkçe"))
    time.sleep(0.5)  # the dialog closes
    tracks_before = log_text().count("media: audio track")
    open_tab("Filmler")
    open_poster("Altyazılı Film")
    press(find("push button", "İzle"))
    elapsed_reaches(2, within=40)

    def chosen():
        lines = [line for line in log_text().splitlines() if "media: audio track" in line]
        return lines[tracks_before:]
    wait_for("the movie's tracks were never chosen", lambda: any("subtitles" in line and "(" in line.split(
        "subtitles", 1)[1] for line in chosen()), 20)
    last = chosen()[-1]
    assert last.split("subtitles", 1)[1].strip().endswith("(tur)"), "subtitles chosen: %s" % last
    shot("e2e-vod-subtitles")
    leave_player()
    key("Escape")

    # After a restart the long movie is still half watched, and resuming starts where it stopped.
    app = restart(app)
    find("heading", "Devam et", seconds=30)
    # Its card leads to the detail page, whose play button resumes.
    card = find("push button", "Uzun Film, 1 dk kaldı", seconds=20)
    focus(card)
    key("Return")
    find("heading", "Uzun Film", seconds=20)
    press(find("push button", "Devam et · 1 dk kaldı"))
    first = None
    end = time.time() + 40
    while first is None and time.time() < end:
        value = elapsed()
        first = value if value else None  # 00:00 shows until the first position arrives
        time.sleep(0.2)
    assert first is not None, "the resumed movie showed no time"
    assert WATCH - 3 <= first <= WATCH + 15, "the movie resumed at %d s, not near %d s" % (first, WATCH)
    shot("e2e-vod-resumed")
    leave_player()
    key("Escape")

    # "Temizle" with its confirmation empties "Devam et", and it stays empty after a restart.
    open_tab("Ana sayfa")
    find("heading", "Devam et", seconds=20)
    press(find("push button", "Temizle"))
    dialog = find("dialog", "\"Devam et\" temizlensin mi?", seconds=10)
    shot("e2e-vod-clear-dialog")
    press(find("push button", "Temizle", within=dialog))
    wait_for("\"Devam et\" stayed on the home tab", lambda: not on_screen("heading", "Devam et"), 15)
    app = restart(app)
    find("push button", "Filmler: 2", seconds=40)
    time.sleep(2)  # the resume store is read with the lists
    assert not on_screen("heading", "Devam et"), "\"Devam et\" came back after the restart"
    assert app.poll() is None, "velmor ended early"


run_case(run, main)
