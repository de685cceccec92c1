#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program end to end: velmor against the real backend and the loopback panel, driven the
way a screen-reader user drives it (AT-SPI nodes by role and name, keys typed with xdotool).

    e2e_playlists.py BUILD_DIR form        add a panel playlist through the form, see the home shell
    e2e_playlists.py BUILD_DIR activation  add one through the activation page over HTTP (as a phone
                                           would), see the first-run screen pick it up by itself
    e2e_playlists.py BUILD_DIR blocked     a blocked device sees the error view; "Tekrar dene" after
                                           unblocking reaches the first-run screen
    e2e_playlists.py BUILD_DIR file        without a backend: a list file through the form, moved away
                                           and back ("Tekrar dene"), another given on the command line
Runs on an Xvfb, session bus and accessibility bus of its own. Screenshots go to $VELMOR_SHOT_DIR.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import e2edrive  # noqa: E402
from e2edrive import find, focus, key, nodes, app_node, press, run_case, shot, showing, starting, type_into, wait_for  # noqa: E402
from localrun import Run  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
CASE = sys.argv[2] if len(sys.argv) > 2 else ""
run = Run(BUILD)


def panel_files(folder):
    e2edrive.panel_files(folder, [{"category_id": "1", "category_name": "Ulusal"},
                                  {"category_id": "2", "category_name": "Spor"}],
                         [{"num": i, "name": "Kanal %d" % i, "stream_id": 100 + i, "category_id": str(1 + i % 2)}
                          for i in range(1, 21)])


def device_from_screen():
    """The code and key as the first-run screen shows them."""
    end = time.time() + 20
    while time.time() < end:
        code = key = None
        for n in nodes(app_node()):
            name = n.name or ""
            if name.startswith("Cihaz ID: ") and name != "Cihaz ID: —":
                code = name[len("Cihaz ID: "):]
            if name.startswith("Anahtar: ") and name != "Anahtar: —":
                key = name[len("Anahtar: "):]
        if code and key:
            return code, key
        time.sleep(0.2)
    raise AssertionError("the device card never showed a code and key")


def list_file(path, names):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write("#EXTM3U\n")
        for i, name in enumerate(names):
            f.write('#EXTINF:-1 group-title="Yerel",%s\nhttp://127.0.0.1:9/%d.ts\n' % (name, i))


def file_case():
    """List files on this computer, with no backend answering at all."""
    offline = "http://127.0.0.1:9"
    folder = os.path.join(run.tmp, "Playlistler")
    first = os.path.join(folder, "yerel.m3u")
    list_file(first, ["Yerel Haber", "Yerel Spor"])
    data = os.path.join(run.tmp, "player")
    app = run.player(data, os.path.join(run.tmp, "velmor.log"), accessible=True, backend_url=offline)
    find("heading", "Yeni playlist", seconds=90)
    press(find("radio button", "Bu bilgisayardaki dosya"))
    type_into(find("text", "Playlist dosyası"), first)
    shot("e2e-file-form")
    press(find("push button", "Ekle ve yükle"))
    press(find("page tab", "Canlı TV", seconds=30))
    find("push button", "Yerel Haber", seconds=30)
    press(find("push button", "Playlistler"))
    tile = find("push button", "yerel")
    want = "Dosya · yerel.m3u · " + folder
    wait_for("the tile's description never became %r (last %r)" % (want, tile.description),
             lambda: tile.description == want, 10)
    shot("e2e-file-playlists")
    app.terminate()
    app.wait(10)

    # Moved away: the next start says so; back in its place, "Tekrar dene" reads it.
    os.rename(first, first + ".away")
    app = run.player(data, os.path.join(run.tmp, "velmor2.log"), accessible=True, backend_url=offline)
    press(find("page tab", "Canlı TV", seconds=60))
    starting("label", "Liste dosyası bulunamadı: " + first, seconds=30)
    shot("e2e-file-missing")
    os.rename(first + ".away", first)
    press(find("push button", "Tekrar dene"))
    find("push button", "Yerel Spor", seconds=30)
    # The problem view has its own "Playlistler": wait until it has gone, so that the press below
    # goes to the shell's button and not to one that is leaving the screen.
    wait_for("the problem view stayed on screen after the list came back",
             lambda: not any(n.name == "Tekrar dene" and showing(n) for n in nodes(app_node())), 20)

    # Editing it picks another file: the form offers that kind only, and the file button.
    # Typed through the X keyboard, which now and then drops letters such as "ş" and "ı": the
    # paths this run types are plain ASCII.
    moved = os.path.join(run.tmp, "Baska", "tasindi.m3u")
    list_file(moved, ["Taşınan Kanal"])
    press(find("push button", "Playlistler"))
    press(find("push button", "Düzenle"))
    find("heading", "Playlisti düzenle")
    assert not any(n.name in ("Xtream Codes", "M3U URL") and showing(n) for n in nodes(app_node())), \
        "an online kind is offered for a list file"
    find("push button", "Dosya seç")
    path = find("text", "Playlist dosyası")
    assert path.queryText().getText(0, -1) == first, path.queryText().getText(0, -1)
    focus(path)
    key("ctrl+a", "BackSpace")
    type_into(path, moved)
    shot("e2e-file-edit")
    press(find("push button", "Kaydet ve yükle"))
    tile = find("push button", "yerel", seconds=30)
    want = "Dosya · tasindi.m3u · " + os.path.dirname(moved)
    wait_for("the edited tile's description never became %r (last %r)" % (want, tile.description),
             lambda: tile.description == want, 20)
    app.terminate()
    app.wait(10)

    # "velmor ikinci.m3u": added and selected at start.
    second = os.path.join(folder, "ikinci.m3u")
    list_file(second, ["İkinci A"])
    app = run.player(data, os.path.join(run.tmp, "velmor3.log"), accessible=True, backend_url=offline,
                     args=[second])
    press(find("page tab", "Canlı TV", seconds=60))
    find("push button", "İkinci A", seconds=30)
    press(find("push button", "Playlistler"))
    find("push button", "yerel")
    find("push button", "ikinci")
    shot("e2e-file-command-line")
    return app


def main():
    if CASE == "file":
        e2edrive.world(run)  # the backend it starts is never asked: the player points elsewhere
        app = file_case()
        assert app.poll() is None, "velmor ended early"
        return
    e2edrive.world(run)
    panel_files(os.path.join(run.tmp, "panel"))
    run.panel(os.path.join(run.tmp, "panel"), "demo", "gizli 1")
    app = run.player(os.path.join(run.tmp, "player"), os.path.join(run.tmp, "velmor.log"), accessible=True)
    # The first start of a loaded machine may take a while: the program, its buses and the backend.
    find("heading", "Yeni playlist", seconds=90)
    # The first-run screen plays nothing: the media engine is not in the process yet.
    with open("/proc/%d/maps" % app.pid) as f:
        assert "/libmpv.so" not in f.read(), "libmpv was loaded for the first-run screen"
    if CASE == "form":
        shot("e2e-firstrun")
        type_into(find("text", "Ad (isteğe bağlı)"), "<b>Salon</b>")
        # Without a scheme: the form puts http:// in front.
        type_into(find("text", "Sunucu adresi"), run.panel_url.replace("http://", ""))
        type_into(find("text", "Kullanıcı adı"), "demo")
        type_into(find("password text"), "gizli 1")
        press(find("push button", "Ekle ve yükle"))
        find("page tab", "Canlı TV", seconds=30)
        shot("e2e-shell")
        press(find("push button", "Playlistler"))
        # The name shows as typed, tags and all; the stored address has its scheme and host.
        tile = find("push button", "<b>Salon</b>")
        # The description may reach the accessibility bus a moment after the name.
        wait_for("the tile's description never became 'Xtream · 127.0.0.1' (first %r)" % tile.description,
                 lambda: tile.description == "Xtream · 127.0.0.1", 10)
        shot("e2e-playlists")
        # Edit: the page holds the playlist's values; a new name comes back to the list.
        press(find("push button", "Düzenle"))
        find("heading", "Playlisti düzenle")
        name = find("text", "Ad (isteğe bağlı)")
        assert name.queryText().getText(0, -1) == "<b>Salon</b>", name.queryText().getText(0, -1)
        type_into(name, " 2")
        press(find("push button", "Kaydet ve yükle"))
        find("push button", "<b>Salon</b> 2", seconds=30)
        # Delete the only playlist: the page stays on top of the root view, which is the first-run
        # screen again underneath; back shows it.
        press(find("push button", "Sil"))
        dialog = find("dialog", "Playlist silinsin mi?")
        press(find("push button", "Sil", within=dialog))
        end = time.time() + 20
        while any(n.name == "<b>Salon</b> 2" and showing(n) for n in nodes(app_node())):
            assert time.time() < end, "the deleted playlist is still listed"
            time.sleep(0.2)
        press(find("push button", "Geri"))
        find("heading", "Telefonla ekle", seconds=20)
    elif CASE == "blocked":
        # A device the backend blocks: the error view with its sentence; once unblocked, "Tekrar dene"
        # starts again and reaches the first-run screen.
        code, _ = device_from_screen()
        app.terminate()
        app.wait(10)
        assert run._admin("block", code).returncode == 0
        app = run.player(os.path.join(run.tmp, "player"), os.path.join(run.tmp, "velmor2.log"), accessible=True)
        find("label", "Bu cihaz engellenmiş. Destek ile iletişime geçin.", seconds=30)
        shot("e2e-blocked")
        assert run._admin("unblock", code).returncode == 0
        press(find("push button", "Tekrar dene"))
        find("heading", "Yeni playlist", seconds=30)
    elif CASE == "activation":
        code, key = device_from_screen()
        added_at = time.time()
        run.add_through_activation_page(code, key, "Telefondan", "demo", "gizli 1")
        find("page tab", "Canlı TV", seconds=20)
        print("picked up %.1f s after the phone added it" % (time.time() - added_at))
        shot("e2e-picked-up")
    else:
        raise SystemExit("unknown case " + CASE)
    assert app.poll() is None, "velmor ended early"


# Other end-to-end runs import the helpers above.
if __name__ == "__main__":
    run_case(run, main)
