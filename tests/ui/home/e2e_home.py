#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The home tab, the account screen and the category manager in the real program under Xvfb,
against the real backend and a loopback panel whose account runs out in three days:

    e2e_home.py BUILD_DIR [SOURCE_DIR]

Adds the panel playlist through the activation page, reads the counters and the account strip,
hides the sport categories in the category manager and sees their channels leave the live count,
creates a parental PIN and unlocks adult content with it, and picks "Kapalı" for subtitles and
finds "off" stored. Screenshots go to $VELMOR_SHOT_DIR when it is set.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))
import e2e_playlists as e2e  # noqa: E402  (the shared AT-SPI and process helpers)

DAY = 86400
# Channels per category: 2 national, 3 sport (two sport categories), 2 adult.
CATEGORIES = [("1", "TR | Ulusal", 4), ("2", "TR | Spor", 3), ("3", "Spor Dünya", 3), ("4", "XXX Gece", 2)]


def panel_files(folder):
    os.makedirs(folder)
    streams, n = [], 0
    for cid, name, count in CATEGORIES:
        for i in range(count):
            n += 1
            streams.append({"num": n, "name": "%s %d" % (name.split("|")[-1].strip(), i + 1),
                            "stream_id": 100 + n, "category_id": cid})
    answers = {
        "account": {"user_info": {"username": "demo", "auth": 1, "status": "Active",
                                  "exp_date": str(int(time.time()) + 3 * DAY + 3600), "is_trial": "1",
                                  "active_cons": "1", "max_connections": "2"}},
        "get_live_categories": [{"category_id": cid, "category_name": name} for cid, name, _ in CATEGORIES],
        "get_live_streams": streams,
        "get_vod_categories": [{"category_id": "10", "category_name": "Aksiyon"},
                               {"category_id": "11", "category_name": "Komedi"}],
        "get_vod_streams": [{"stream_id": 500 + i, "name": "Film %d" % (i + 1), "category_id": str(10 + i % 2),
                             "added": str(1700000000 + i), "container_extension": "mp4"} for i in range(5)],
        "get_series_categories": [{"category_id": "20", "category_name": "Dram"}],
        "get_series": [{"series_id": 700 + i, "name": "Dizi %d" % (i + 1), "category_id": "20",
                        "last_modified": str(1700000000 + i)} for i in range(2)],
    }
    for name, value in answers.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(value, f)


def wait_name(role, prefix, seconds=15):
    return e2e.e2edrive.starting(role, prefix, seconds)


def scrolled_to(role, name, seconds=10):
    return e2e.e2edrive.scrolled_to(role, name, seconds)


def focused_name(name, seconds=5):
    """Waits until the keyboard focus is on a node with this name."""
    end = time.time() + seconds
    seen = None
    while time.time() < end:
        for n in e2e.nodes(e2e.app_node()):
            try:
                if n.getState().contains(e2e.pyatspi.STATE_FOCUSED):
                    seen = n.name
                    if n.name == name:
                        return n
            except Exception:
                pass
        time.sleep(0.1)
    raise AssertionError("focus is on %r, not %r" % (seen, name))


def live_channel(name, seconds=15):
    """A channel the live tab shows, whatever role its tile has."""
    end = time.time() + seconds
    while time.time() < end:
        for n in e2e.nodes(e2e.app_node()):
            try:
                if n.name == name and e2e.showing(n):
                    return n
            except Exception:
                pass
        time.sleep(0.2)
    raise AssertionError("the live tab does not show %r" % name)


def focused_node():
    """The named node that has the keyboard focus (containers report it too, without a name)."""
    found = None
    for n in e2e.nodes(e2e.app_node()):
        try:
            if n.name and n.getState().contains(e2e.pyatspi.STATE_FOCUSED):
                found = n
        except Exception:
            pass
    return found


def checked(node):
    return node.getState().contains(e2e.pyatspi.STATE_CHECKED)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "40"] + list(names), check=True)


def enter_pin(pin, look=None):
    field = e2e.find("password text", None)
    e2e.type_into(field, pin)
    if look:
        time.sleep(0.3)  # the typed digits drawn
        e2e.shot(look)
    key("Return")
    time.sleep(0.4)


def stored_prefs():
    path = os.path.join(e2e.run.tmp, "player", "prefs.jsonl")
    values = {}
    if os.path.exists(path):
        for line in open(path, encoding="utf-8"):
            try:  # one [key, value] pair a line
                pair = json.loads(line)
                values[pair[0]] = pair[1]
            except (ValueError, IndexError, TypeError):
                pass
    return values


def main():
    run = e2e.run
    e2e.pyatspi = e2e.e2edrive.world(run)
    panel_files(os.path.join(run.tmp, "panel"))
    panel = run.panel(os.path.join(run.tmp, "panel"), "demo", "gizli 1")
    app = run.player(os.path.join(run.tmp, "player"), os.path.join(run.tmp, "velmor.log"), accessible=True)
    e2e.find("heading", "Yeni playlist", seconds=90)
    code, key_ = e2e.device_from_screen()
    run.add_through_activation_page(code, key_, "Telefondan", "demo", "gizli 1")

    # Home: every channel but the adult ones counts; the account runs out in 3 days.
    e2e.find("push button", "Canlı TV: 10", seconds=30)
    strip = wait_name("push button", "Playlist aboneliği: ")
    assert strip.name.endswith(" · 3 gün kaldı"), strip.name
    e2e.find("push button", "Filmler: 5", seconds=20)
    e2e.find("push button", "Diziler: 2")
    e2e.find("heading", "Son eklenen filmler")
    e2e.find("label", "İpucu: kanallara, filmlere ve dizilere sağ tıklayarak favorilere ekleyebilirsin. "
                       "Yarım bıraktıkların burada \"Devam et\" altında görünür.")
    e2e.shot("home-tab")

    # The live tab lists the sport channels before they are hidden.
    e2e.press(e2e.find("page tab", "Canlı TV"))
    live_channel("Spor 1")
    e2e.find("text", "10 kanalda ara")
    e2e.press(e2e.find("page tab", "Ana sayfa"))
    strip = wait_name("push button", "Playlist aboneliği: ")

    # The strip leads to the account tab, whose rows show the server without user or password.
    e2e.press(strip)
    e2e.find("heading", "Hesap")
    e2e.find("label", "Durum: Aktif")
    e2e.find("label", "Tür: Deneme hesabı")
    e2e.find("label", "Bağlantı: 1 / 2 kullanımda")
    e2e.find("label", "Sunucu: " + panel.replace("http://", ""))
    bitis = wait_name("label", "Bitiş: ")
    assert bitis.name.endswith(" · 3 gün kaldı"), bitis.name
    e2e.shot("account")

    # Category manager: a tab per kind for a panel playlist. Search "spor" among the live ones and
    # switch off what matches; both sport categories go.
    e2e.press(e2e.find("push button", "Kategorileri yönet"))
    for tab in ("Canlı TV", "Filmler", "Diziler"):
        e2e.find("page tab", tab)
    search = e2e.find("text", "3 kategoride ara")
    e2e.shot("category-manager")
    e2e.type_into(search, "spor")
    e2e.find("check box", "Spor Dünya")
    assert checked(e2e.find("check box", "Spor"))
    e2e.press(e2e.find("push button", "Tümünü kapat"))
    e2e.find("label", "2 kategori kapalı")
    assert not checked(e2e.find("check box", "Spor")), "the matching category stayed on"
    e2e.shot("category-manager-hidden")
    # Keyboard only: from the search field down to the list, whose first row is the TR heading
    # with its "Hepsini aç"; Return opens that group again.
    e2e.type_into(e2e.find("text", "3 kategoride ara"), "")
    key("Down", "Down")
    focused_name("Hepsini aç")
    key("Return")
    e2e.find("label", "1 kategori kapalı")
    assert checked(e2e.find("check box", "Spor")), "the group stayed off"
    key("Up", "Down", "Down")  # to the "Spor" row itself
    focused_name("Spor")
    e2e.shot("category-manager-keys")
    key("space")
    e2e.find("label", "2 kategori kapalı")
    # The movie and series panes beside the live one are off screen: a screen reader is not told
    # they show, and Tab never walks into them.
    unseen = ("Aksiyon", "Komedi", "Dram", "2 kategoride ara", "1 kategoride ara")
    shown = [n.name for n in e2e.nodes(e2e.app_node()) if n.name in unseen and e2e.showing(n)]
    assert not shown, "the unseen panes report %r as showing" % shown
    e2e.focus(e2e.find("text", "3 kategoride ara"))
    for _ in range(24):
        key("Tab")
        time.sleep(0.2)
        node = focused_node()
        name = node.name if node else None
        assert name not in unseen, "Tab reached %r in an unseen pane" % name
        assert node is None or e2e.showing(node), "Tab reached %r, which is not showing" % name
    e2e.focus(e2e.find("text", "3 kategoride ara"))
    key("Escape")  # leaves the search field's text
    key("Escape")  # and the page
    e2e.find("push button", "Kategorileri yönet", seconds=10)
    assert e2e.find("push button", "Kategorileri yönet").description == "2 kanal kategorisi gizli"

    # Parental PIN: create it twice, then unlock adult content with it.
    # The PIN tile is reached and opened by keyboard.
    tile = e2e.find("list item", "Aile PIN'i oluştur")
    tile.queryComponent().grabFocus()
    focused_name("Aile PIN'i oluştur")
    key("Return")
    enter_pin("1234", look="pin-dialog")
    enter_pin("1234")
    e2e.find("list item", "Aile PIN'i açık")
    adult = e2e.find("check box", "Yetişkin içerikleri göster")
    assert not checked(adult)
    e2e.press(adult)
    enter_pin("9999")  # a wrong one leaves it off
    assert not checked(e2e.find("check box", "Yetişkin içerikleri göster"))
    e2e.press(e2e.find("check box", "Yetişkin içerikleri göster"))
    enter_pin("1234")
    end = time.time() + 5
    while not checked(e2e.find("check box", "Yetişkin içerikleri göster")):
        assert time.time() < end, "adult content stayed locked with the right PIN"
        time.sleep(0.1)
    e2e.shot("account-adult")

    # Subtitles off: the dialog lists the choices, "Kapalı" is stored as "off". The rows tell a
    # screen reader their current value, as they show it.
    assert scrolled_to("push button", "Tercih edilen ses dili").description == "Otomatik"
    row = scrolled_to("push button", "Altyazı")
    assert row.description == "Otomatik", "the subtitle row reads %r" % row.description
    e2e.press(row)
    e2e.press(e2e.find("radio button", "Kapalı"))
    end = time.time() + 5
    while stored_prefs().get("subtitleLang") != "off":
        assert time.time() < end, "subtitleLang is %r in %s" % (stored_prefs().get("subtitleLang"), stored_prefs())
        time.sleep(0.1)
    e2e.e2edrive.wait_for("the subtitle row does not read Kapalı",
                          lambda: scrolled_to("push button", "Altyazı").description == "Kapalı", 5)

    # Back home the live count follows: sport hidden (6 channels), adult ones shown (2); the live
    # tab lists no sport channel any more but the national ones.
    e2e.press(e2e.find("page tab", "Ana sayfa"))
    e2e.find("push button", "Canlı TV: 6", seconds=10)
    e2e.press(e2e.find("page tab", "Canlı TV"))
    live_channel("Ulusal 1")
    # The count its search field names (the accessibility tree keeps stale rows of the earlier
    # list around, so their names prove nothing).
    e2e.find("text", "6 kanalda ara")
    e2e.shot("live-after-hiding")
    assert app.poll() is None, "velmor ended early"
    print("1 passed, 0 failed")


try:
    main()
except AssertionError as e:
    print("FAILED:", e)
    e2e.shot("home-failure")
    try:  # what was on screen, for the reader of the log
        print("; ".join("%s %r" % (n.getRoleName(), n.name) for n in e2e.nodes(e2e.app_node())
                        if e2e.showing(n) and n.name)[:4000])
    except Exception:
        pass
    log = os.path.join(e2e.run.tmp, "velmor.log")
    if os.path.exists(log):
        print(open(log, errors="replace").read()[-3000:])
    print("0 passed, 1 failed")
    e2e.run.stop()
    sys.exit(1)
e2e.run.stop()
