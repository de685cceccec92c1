#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The live tab of the real program end to end: velmor against the real backend and the loopback
panel serving generated test streams, driven through AT-SPI and typed keys as a user would.

    e2e_live.py BUILD_DIR

Register a panel playlist, open "Canlı TV", play a channel from its tile with Return, Return again
for full screen, step with Down and see the video surface take the next channel's name, reach a
channel whose stream answers 404 ("Yayın açılamadı"), bring it back and recover with "Tekrar dene",
leave with Escape to the preview. On the way, the desktop's media controls (MPRIS on the run's own
session bus, through dbus-send) show the channel playing and step with Previous and Next.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import e2edrive  # noqa: E402
from e2edrive import find, focus, key, nodes, app_node, press, run_case, shot, showing, type_into  # noqa: E402
from localrun import Run  # noqa: E402

run = Run(os.path.abspath(sys.argv[1]))
CHANNELS = [(1, "Anadolu", 101), (2, "Boğaziçi", 103), (3, "Karadeniz", 102)]
DOWN = 102


def named_showing(role, name):
    return any(n.name == name and showing(n) and n.getRoleName() == role for n in nodes(app_node()))


# Roles a user acts on; each must carry the text it shows (or its tooltip, for icon buttons).
ACTIVE_ROLES = {"push button", "toggle button", "check box", "page tab", "text", "password text", "list item",
                "menu item", "slider", "combo box"}


def audit(where):
    """Every showing control has a role and a name; no icon glyph leaks out as text (a ligature
    such as "fullscreen" read aloud)."""
    problems, seen = [], []
    for n in nodes(app_node()):
        try:
            if not showing(n):
                continue
            role, name = n.getRoleName(), n.name or ""
        except Exception:
            continue
        if role in ACTIVE_ROLES:
            seen.append("%s %r" % (role, name))
        if role in ACTIVE_ROLES and not name.strip() and role not in ("text", "password text"):
            problems.append("unnamed %s" % role)
        if role in ("label", "static") and re.fullmatch(r"[a-z]+(_[a-z]+)*", name):
            problems.append("glyph %r as %s" % (name, role))
        if role in ("unknown", "filler") and name:
            problems.append("%r without a role" % name)
    print("%s: %d controls: %s" % (where, len(seen), ", ".join(seen)))
    assert seen, "%s: no control reached the accessibility tree" % where
    assert not problems, "%s: %s" % (where, "; ".join(sorted(set(problems))))


def mpris(*args):
    """A call to the player's MPRIS object on the session bus; its printed reply, "" on failure."""
    out = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                          "--dest=org.mpris.MediaPlayer2.velmor", "/org/mpris/MediaPlayer2", *args],
                         capture_output=True, text=True, timeout=10)
    return out.stdout if out.returncode == 0 else ""


def mpris_get(name):
    return mpris("org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2.Player", "string:" + name)


def main():
    e2edrive.world(run, sound=False)
    folder = os.path.join(run.tmp, "panel")
    e2edrive.panel_files(folder, [{"category_id": "1", "category_name": "Ulusal"}],
                         [{"num": n, "name": name, "stream_id": sid, "category_id": "1"} for n, name, sid in CHANNELS])
    open(os.path.join(folder, "down-%d" % DOWN), "w").close()
    run.panel(folder, "demo", "gizli 1", media=True)
    app = run.player(os.path.join(run.tmp, "player"), os.path.join(run.tmp, "velmor.log"), accessible=True)
    find("heading", "Yeni playlist", seconds=90)
    type_into(find("text", "Sunucu adresi"), run.panel_url)
    type_into(find("text", "Kullanıcı adı"), "demo")
    type_into(find("password text"), "gizli 1")
    press(find("push button", "Ekle ve yükle"))

    press(find("page tab", "Canlı TV", seconds=30))
    tile = find("push button", "Anadolu", seconds=30)
    # Every tile is a button named with its visible name; the category line is its description.
    for _, name, _ in CHANNELS:
        find("push button", name)
    focus(tile)
    key("Return")
    # The preview takes the channel: its video surface and its button carry the name.
    find("animation", "Anadolu", seconds=30)
    shot("e2e-live-preview")
    audit("the live tab")
    e2edrive.wait_for("the media controls did not show Anadolu playing",
                      lambda: "Anadolu" in mpris_get("Metadata") and '"Playing"' in mpris_get("PlaybackStatus"))
    key("Return")
    page = find("panel", "Anadolu", seconds=20)
    surface = find("animation", "Anadolu", within=page)
    shot("e2e-live-fullscreen")
    audit("the full-screen player")

    key("Down")
    e2edrive.wait_for("Down did not step to Boğaziçi", lambda: page.name == "Boğaziçi" and surface.name == "Boğaziçi")
    # The desktop's media keys step the same list.
    assert mpris("org.mpris.MediaPlayer2.Player.Previous") != "", "MPRIS Previous failed"
    e2edrive.wait_for("MPRIS Previous did not step to Anadolu", lambda: surface.name == "Anadolu")
    assert mpris("org.mpris.MediaPlayer2.Player.Next") != "", "MPRIS Next failed"
    e2edrive.wait_for("MPRIS Next did not step to Boğaziçi",
                      lambda: surface.name == "Boğaziçi" and "Boğaziçi" in mpris_get("Metadata"))
    key("Down")
    e2edrive.wait_for("Down did not step to Karadeniz", lambda: surface.name == "Karadeniz")
    find("label", "Yayın açılamadı", seconds=40)
    shot("e2e-live-failed")
    audit("the failed channel")
    # The stream is back: "Tekrar dene" reopens it and the failure does not come again.
    os.remove(os.path.join(folder, "down-%d" % DOWN))
    press(find("push button", "Tekrar dene", within=page))
    e2edrive.wait_for("the error stayed after Tekrar dene", lambda: not named_showing("label", "Yayın açılamadı"))
    time.sleep(8)  # longer than the failure takes to be worded
    assert not named_showing("label", "Yayın açılamadı"), "the channel failed again after Tekrar dene"
    shot("e2e-live-recovered")

    key("Escape")
    e2edrive.wait_for("Escape did not leave full screen", lambda: not showing(page))
    # The preview goes on with the channel the page left on.
    find("animation", "Karadeniz")
    shot("e2e-live-back")
    assert app.poll() is None, "velmor ended early"


run_case(run, main)
