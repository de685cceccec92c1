#!/usr/bin/python3
"""The real program end to end under Xvfb: velmor against the real backend and the loopback panel,
driven the way a screen reader user would drive it (AT-SPI nodes by role and name, keys with xdotool).

    e2e_playlists.py BUILD_DIR form        add a panel playlist through the form, see the home shell
    e2e_playlists.py BUILD_DIR activation  add one through the activation page over HTTP (as a phone
                                           would), see the first-run screen pick it up by itself
Starts its own Xvfb, session bus and accessibility bus.
Writes screenshots to $VELMOR_SHOT_DIR when set.
"""
import html
import http.cookiejar
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

BUILD = os.path.abspath(sys.argv[1])
CASE = sys.argv[2] if len(sys.argv) > 2 else ""
TMP = tempfile.mkdtemp(prefix="velmor-e2e-")
procs = []


def start(args, env=None, out=None):
    p = subprocess.Popen(args, env=env, stdout=out or subprocess.DEVNULL, stderr=subprocess.STDOUT, text=True)
    procs.append(p)
    return p


def stop_all():
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
    shutil.rmtree(TMP, ignore_errors=True)


def wait_line(path, pattern, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        with open(path, encoding="utf-8", errors="replace") as f:
            m = re.search(pattern, f.read())
        if m:
            return m
        time.sleep(0.05)
    raise AssertionError("no line %r in %s" % (pattern, path))


def panel_files(folder):
    os.makedirs(folder)
    account = {"user_info": {"username": "demo", "auth": 1, "status": "Active", "exp_date": "4102444800",
                             "is_trial": "0", "active_cons": "0", "max_connections": "2"},
               "server_info": {"url": "127.0.0.1", "port": "80"}}
    cats = [{"category_id": "1", "category_name": "Ulusal"}, {"category_id": "2", "category_name": "Spor"}]
    streams = [{"num": i, "name": "Kanal %d" % i, "stream_id": 100 + i, "category_id": str(1 + i % 2)}
               for i in range(1, 21)]
    write_panel(folder, account, cats, streams)


def write_panel(folder, account, cats, streams):
    """The panel's answers as files: the account, live categories and streams, no movies or series."""
    for name, value in {"account": account, "get_live_categories": cats, "get_live_streams": streams,
                        "get_vod_categories": [], "get_vod_streams": [], "get_series_categories": [],
                        "get_series": []}.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(value, f)


def own_display():
    """A display of its own, so that typed keys reach this run's window and no other. Xvfb picks
    the number itself (-displayfd): runs started side by side never share one."""
    r, w = os.pipe()
    p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                         pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    procs.append(p)
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()
    assert number.isdigit(), "Xvfb did not start"
    os.environ["DISPLAY"] = ":" + number


def setup(files=None):
    own_display()
    # Backend on a free port with its own SQLite database.
    be_log = os.path.join(TMP, "backend.log")
    start([os.path.join(BUILD, "backend/velmor-backend"), "--listen", "127.0.0.1:0",
           "--data-dir", os.path.join(TMP, "backend")], out=open(be_log, "w"))
    backend = wait_line(be_log, r"listening on (http://127\.0\.0\.1:\d+)").group(1)
    # The loopback panel.
    panel_dir = os.path.join(TMP, "panel")
    (files or panel_files)(panel_dir)
    pn_log = os.path.join(TMP, "panel.log")
    start([os.path.join(BUILD, "tests/fixtures/velmor-testpanel"), "--dir", panel_dir, "--user", "demo",
           "--password", "gizli 1"], out=open(pn_log, "w"))
    panel = "http://127.0.0.1:%s" % wait_line(pn_log, r"port (\d+)").group(1)
    # A private session bus and its accessibility bus. No service folders: the bus must not start a
    # keyring of its own (which would ask for a password nobody can type); the store falls back.
    conf = os.path.join(TMP, "bus.conf")
    with open(conf, "w") as f:
        f.write("""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>""" % TMP)
    bus = subprocess.run(["dbus-daemon", "--config-file=" + conf, "--fork", "--print-address=1", "--print-pid=1"],
                         capture_output=True, text=True, check=True).stdout.split()
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
    procs.append(PidProcess(int(bus[1])))
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(0.5)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               VELMOR_API_BASE_URL=backend, LC_ALL="C.UTF-8")
    app_log = open(os.path.join(TMP, "velmor.log"), "w")
    app = start([os.path.join(BUILD, "bin/velmor"), "--data-dir", os.path.join(TMP, "player")], env=env, out=app_log)
    return backend, panel, app


class PidProcess:
    """A daemon that forked: stopped by its pid."""

    def __init__(self, pid):
        self.pid = pid

    def poll(self):
        try:
            os.kill(self.pid, 0)
            return None
        except OSError:
            return 0

    def terminate(self):
        try:
            os.kill(self.pid, 15)
        except OSError:
            pass

    def wait(self, timeout=None):
        return 0

    def kill(self):
        self.terminate()


# ---- AT-SPI (imported once the private bus is up) ----
pyatspi = None


def app_node():
    desk = pyatspi.Registry.getDesktop(0)
    for i in range(desk.childCount):
        a = desk.getChildAtIndex(i)
        if a is not None and a.name == "Velmor":
            return a
    return None


def nodes(root):
    stack = [root]
    while stack:
        n = stack.pop()
        yield n
        try:
            children = [n.getChildAtIndex(i) for i in range(n.childCount)]
        except Exception:
            continue
        stack.extend(c for c in reversed(children) if c is not None)


def showing(n):
    try:
        s = n.getState()
        return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def find(role, name=None, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        root = app_node()
        if root is not None:
            for n in nodes(root):
                try:
                    if n.getRoleName() == role and (name is None or n.name == name) and showing(n):
                        return n
                except Exception:
                    pass
        time.sleep(0.2)
    seen = []
    root = app_node()
    if root is None:
        desk = pyatspi.Registry.getDesktop(0)
        seen.append("no application; desktop has %s" % [desk.getChildAtIndex(i).name for i in range(desk.childCount)])
    for n in nodes(root) if root is not None else []:
        try:
            if n.getRoleName() == role:
                seen.append("%s %s" % (n.name, n.getState().getStates()))
        except Exception:
            pass
    raise AssertionError("no %s named %r on screen; %s: %s" % (role, name, role, "; ".join(seen[:12])))


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert "Press" in names or "press" in names, "%r offers %s" % (node.name, names)
    assert action.doAction(names.index("Press" if "Press" in names else "press")), "%r refused" % node.name


def type_into(node, text):
    node.queryComponent().grabFocus()
    end = time.time() + 5
    while not node.getState().contains(pyatspi.STATE_FOCUSED):
        assert time.time() < end, "focus did not reach %r" % node.name
        time.sleep(0.05)
    subprocess.run(["xdotool", "type", "--delay", "5", text], check=True)


def shot(name):
    folder = os.environ.get("VELMOR_SHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def device_code_and_key():
    """The device code and key as the first-run screen's device card reads them out."""
    code = key = None
    end = time.time() + 20
    while (not code or not key) and time.time() < end:
        for n in nodes(app_node()):
            name = n.name or ""
            if name.startswith("Cihaz ID: ") and name != "Cihaz ID: —":
                code = name[len("Cihaz ID: "):]
            if name.startswith("Anahtar: ") and name != "Anahtar: —":
                key = name[len("Anahtar: "):]
        time.sleep(0.2)
    assert code and key, "the device card never showed a code and key"
    return code, key


# ---- the phone's side: the activation page ----
def add_through_activation_page(backend, code, key, panel):
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))

    def hidden(page, name):
        m = re.search(r'<input type="hidden" name="%s" value="([^"]*)">' % name, page)
        assert m, "no %s on the page" % name
        return html.unescape(m.group(1))

    page = opener.open(backend + "/aktivasyon?code=" + urllib.parse.quote(code)).read().decode()
    form = {"code": code, "key": key, "csrf": hidden(page, "csrf")}
    page = opener.open(backend + "/aktivasyon", urllib.parse.urlencode(form).encode()).read().decode()
    form = {"csrf": hidden(page, "csrf"), "grant": hidden(page, "grant"), "kind": "xtream",
            "name": "Telefondan", "server": panel, "username": "demo", "password": "gizli 1"}
    page = opener.open(backend + "/aktivasyon/playlist", urllib.parse.urlencode(form).encode()).read().decode()
    assert "Telefondan" in page or "eklendi" in page, page[:400]


def main():
    global pyatspi
    backend, panel, app = setup()
    import pyatspi as module
    pyatspi = module
    find("heading", "Yeni playlist", seconds=30)
    if CASE == "form":
        shot("e2e-firstrun")
        type_into(find("text", "Ad (isteğe bağlı)"), "<b>Salon</b>")
        # Without a scheme: the form puts http:// in front.
        type_into(find("text", "Sunucu adresi"), panel.replace("http://", ""))
        type_into(find("text", "Kullanıcı adı"), "demo")
        type_into(find("password text"), "gizli 1")
        press(find("push button", "Ekle ve yükle"))
        find("push button", "Canlı TV", seconds=30)
        # The playlist's name is shown as typed, tags and all.
        find("push button", "Playlistler")
        shot("e2e-shell")
        press(find("push button", "Playlistler"))
        tile = find("push button", "<b>Salon</b>")
        assert tile.description.startswith("Xtream · 127.0.0.1"), tile.description
    elif CASE == "activation":
        code, key = device_code_and_key()
        shown_at = time.time()
        add_through_activation_page(backend, code, key, panel)
        find("push button", "Canlı TV", seconds=20)
        waited = time.time() - shown_at
        print("picked up after %.1f s" % waited)
        assert waited < 12, waited
        shot("e2e-picked-up")
    else:
        raise SystemExit("unknown case " + CASE)
    assert app.poll() is None, "velmor ended early"
    print("1 passed, 0 failed")


# Other end-to-end runs import the helpers above.
if __name__ == "__main__":
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        shot("e2e-failure")
        log = os.path.join(TMP, "velmor.log")
        if os.path.exists(log):
            print(open(log, errors="replace").read()[-3000:])
        print("0 passed, 1 failed")
        stop_all()
        sys.exit(1)
    stop_all()
