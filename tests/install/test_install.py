# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed program: cmake --install into a temporary DESTDIR, then the tree as a user or a
distribution gets it.

  run          the installed tree, moved to another prefix, starts with a fresh home under Xvfb and
               shows the first-run screen; no file of the build or source tree is open
  validate     the desktop entry, the AppStream metadata, the unit and the manual pages
  package      cpack -G DEB: the file lists, the computed dependencies, lintian without errors
  quiet CASE   a plain start writes nothing to standard error with a keyring (CASE keyring), and
               exactly the one keyring line without one (nobus: no session bus; nokeyring: a bus
               without a Secret Service); --verbose brings the boot lines back, timed from the
               process start
  quiet playing  the same while a channel plays with the machine's own audio output
  backend-config  the service's settings file
  run-app      ./dev run's start script against a stranger, our own backend and nothing on the
               build's address
"""
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import http.server

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools"))
from localrun import Run, wait_line  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
CASE = sys.argv[2]
SKIP = 77
KEYRING_LINE = ("velmor.store: secure store: no keyring (Secret Service) on this session; the device's token "
                "and the playlists' passwords are kept unsealed")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def install(root, prefix="/usr"):
    """The whole install, as cmake --install makes it, below root (DESTDIR)."""
    env = dict(os.environ, DESTDIR=root)
    out = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], env=env, capture_output=True,
                         text=True)
    check(out.returncode == 0, "cmake --install failed:\n" + out.stdout + out.stderr)
    return root + prefix


def files_below(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)


def fresh_home(base):
    home = os.path.join(base, "home")
    run_dir = os.path.join(base, "run")
    os.makedirs(home)
    os.makedirs(run_dir, mode=0o700)
    return home, run_dir


def user_env(home, run_dir, **extra):
    """What a desktop session gives a program it starts, and nothing of this build."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": run_dir, "DISPLAY": os.environ["DISPLAY"],
           "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb"}
    env.update({k: v for k, v in extra.items() if v is not None})
    return env


def installed_backend(run, prefix, config_lines):
    """The installed service with a configuration file of its own; its address."""
    folder = os.path.join(run.tmp, "backend-etc")
    os.makedirs(folder, exist_ok=True)
    conf = os.path.join(folder, "backend.conf")
    with open(conf, "w") as f:
        f.write("# written by the test\n" + "".join(line + "\n" for line in config_lines))
    log = os.path.join(run.tmp, "backend.log")
    run.start([os.path.join(prefix, "bin/velmor-backend"), "--config", conf], open(log, "w"),
              env={"PATH": "/usr/bin:/bin", "HOME": run.tmp})
    return wait_line(log, r"listening on (http://127\.0\.0\.1:\d+)").group(1), folder


def devices(prefix, data_dir):
    out = subprocess.run([os.path.join(prefix, "bin/velmor-backend"), "--data-dir", data_dir, "admin",
                          "list-devices"], capture_output=True, text=True, env={"PATH": "/usr/bin:/bin"})
    check(out.returncode == 0, out.stderr)
    return [line.split()[0] for line in out.stdout.splitlines()[1:] if line.strip()]


def wait_registered(prefix, data_dir, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        if devices(prefix, data_dir):
            return
        time.sleep(0.2)
    raise AssertionError("the installed player never registered with the backend")


def open_paths(pid):
    paths = set()
    with open("/proc/%d/maps" % pid) as f:
        for line in f:
            parts = line.split(None, 5)
            if len(parts) == 6 and parts[5].startswith("/"):
                paths.add(parts[5].strip())
    for fd in glob.glob("/proc/%d/fd/*" % pid):
        try:
            paths.add(os.readlink(fd))
        except OSError:
            pass
    return paths


def case_run():
    run = Run(BUILD)
    try:
        run.display()
        # A bus for the accessibility tree, no keyring on it.
        run.accessibility_bus()
        import e2edrive
        e2edrive.load()
        prefix = install(os.path.join(run.tmp, "destdir"))
        # A package or a tree copied elsewhere: the program finds its module from its own place.
        moved = os.path.join(run.tmp, "elsewhere", "opt", "velmor")
        os.makedirs(os.path.dirname(moved))
        shutil.move(prefix, moved)
        for program, first in (("velmor", "velmor 1."), ("velmor-backend", "velmor-backend 1."),
                               ("velmor-catalog", "velmor-catalog 1."), ("velmor-state", "velmor-state 1.")):
            out = subprocess.run([os.path.join(moved, "bin", program), "--version"], capture_output=True, text=True,
                                 env={"PATH": "/usr/bin:/bin"})
            check(out.returncode == 0 and out.stdout.startswith(first), "%s --version: %r" % (program, out))
            out = subprocess.run([os.path.join(moved, "bin", program), "--help"], capture_output=True, text=True,
                                 env={"PATH": "/usr/bin:/bin"})
            check(out.returncode == 0 and out.stdout.strip(), "%s --help: %r" % (program, out))
        check("--data-dir KLASÖR" in subprocess.run([os.path.join(moved, "bin/velmor"), "--help"],
                                                     capture_output=True, text=True).stdout,
              "velmor --help is not the Turkish help")

        url, etc = installed_backend(run, moved, ["listen = 127.0.0.1:0", "data-dir = data"])
        home, run_dir = fresh_home(os.path.join(run.tmp, "user"))
        log = os.path.join(run.tmp, "velmor.log")
        player = run.start([os.path.join(moved, "bin/velmor")], open(log, "w"),
                           env=user_env(home, run_dir, VELMOR_API_BASE_URL=url,
                                        DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"],
                                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        # The first-run screen: its form and the device card, the device known to the backend.
        e2edrive.find("push button", "Ekle ve yükle", seconds=40)
        wait_registered(moved, os.path.join(etc, "data"))
        time.sleep(1)
        e2edrive.shot("installed-first-run")
        check(player.poll() is None, "the installed player ended: " + open(log, errors="replace").read())
        paths = open_paths(player.pid)
        ours = sorted(p for p in paths if p.startswith(moved))
        check(any(p.endswith("/libvelmor_uiplugin.so") for p in ours),
              "the module's plugin is not loaded from the installed tree: %s" % ours)
        strangers = sorted(p for p in paths if p.startswith(BUILD) or p.startswith(SOURCE))
        check(not strangers, "the installed player has files of the build or source tree open: %s" % strangers)
        print("installed player: %d files of the installed tree open, none of %s or %s" % (len(ours), BUILD, SOURCE))
    finally:
        run.stop()


def case_validate():
    tmp = tempfile.mkdtemp(prefix="velmor-validate-")
    try:
        prefix = install(os.path.join(tmp, "destdir"))
        desktop = os.path.join(prefix, "share/applications/tv.velmor.Velmor.desktop")
        out = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
        check(out.returncode == 0 and not out.stdout.strip(), "desktop-file-validate: " + out.stdout + out.stderr)
        with open(desktop) as f:
            entry = f.read()
        check(re.search(r"^Exec=velmor %[fF]$", entry, re.M), "the entry does not hand files over")
        check("audio/x-mpegurl" in entry, "the entry does not offer itself for M3U playlists")
        metainfo = os.path.join(prefix, "share/metainfo/tv.velmor.Velmor.metainfo.xml")
        out = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
        print(out.stdout.strip())
        check(out.returncode == 0, "appstreamcli validate: " + out.stdout + out.stderr)
        check(not re.search(r"^[EW]:", out.stdout, re.M), "appstreamcli reports errors or warnings")
        for size in (16, 24, 32, 48, 64, 128, 256, 512):
            png = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/tv.velmor.Velmor.png" % (size, size))
            with open(png, "rb") as f:
                head = f.read(24)
            check(head[:8] == b"\x89PNG\r\n\x1a\n", png + " is not a PNG")
            check(int.from_bytes(head[16:20], "big") == size, png + " has the wrong size")
        unit = os.path.join(tmp, "destdir/lib/systemd/system/velmor-backend.service")
        with open(unit) as f:
            text = f.read()
        for wanted in ("DynamicUser=yes", "StateDirectory=velmor-backend", "Restart=on-failure",
                       "ExecStart=/usr/bin/velmor-backend --config %d/backend.conf",
                       "LoadCredential=backend.conf:/etc/velmor/backend.conf"):
            check(wanted in text, "the unit lacks " + wanted)
        if shutil.which("systemd-analyze"):
            # systemd's own reading of the unit, its program taken from the DESTDIR tree.
            copy = os.path.join(tmp, "velmor-backend.service")
            with open(copy, "w") as f:
                f.write(text.replace("ExecStart=/usr/bin/", "ExecStart=%s/bin/" % prefix))
            out = subprocess.run(["systemd-analyze", "verify", "--man=no", copy], capture_output=True, text=True)
            print("systemd-analyze verify:", out.returncode, out.stdout.strip(), out.stderr.strip())
            check(out.returncode == 0, "systemd-analyze verify: " + out.stderr)
        for page in glob.glob(os.path.join(prefix, "share/man/man*/*.gz")):
            out = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                 env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
            check(out.returncode == 0 and not out.stderr.strip(), page + ": " + out.stderr)
            check("velmor" in out.stdout, page + " renders empty")
        print("desktop entry, metainfo, icons, unit and %d manual pages valid" %
              len(glob.glob(os.path.join(prefix, "share/man/man*/*.gz"))))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


EXPECTED = {
    "velmor": ["./usr/bin/velmor", "./usr/bin/velmor-catalog", "./usr/bin/velmor-state",
               "./usr/lib/velmor/qml/Velmor/qmldir", "./usr/lib/velmor/qml/Velmor/libvelmor_uiplugin.so",
               "./usr/lib/velmor/qml/Velmor/libvelmor_ui.so",
               "./usr/share/applications/tv.velmor.Velmor.desktop",
               "./usr/share/metainfo/tv.velmor.Velmor.metainfo.xml",
               "./usr/share/icons/hicolor/scalable/apps/tv.velmor.Velmor.svg",
               "./usr/share/icons/hicolor/48x48/apps/tv.velmor.Velmor.png",
               "./usr/share/man/man1/velmor.1.gz", "./usr/share/doc/velmor/copyright",
               "./usr/share/doc/velmor/changelog.gz"],
    "velmor-backend": ["./usr/bin/velmor-backend", "./lib/systemd/system/velmor-backend.service",
                       "./etc/velmor/backend.conf", "./usr/share/man/man8/velmor-backend.8.gz",
                       "./usr/share/doc/velmor-backend/copyright"],
}
DEPENDS = {"velmor": ["libmpv2", "libqt6quick6", "libqt6qml6", "qml6-module-qtquick-controls", "libsodium23"],
           "velmor-backend": ["libmicrohttpd12", "libqt6sql6", "libqt6sql6-sqlite"]}


def case_package():
    tmp = tempfile.mkdtemp(prefix="velmor-package-")
    try:
        out = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", tmp],
                             capture_output=True, text=True, cwd=BUILD)
        check(out.returncode == 0, "cpack: " + out.stdout + out.stderr)
        debs = {}
        for deb in glob.glob(os.path.join(tmp, "*.deb")):
            name = subprocess.run(["dpkg-deb", "-f", deb, "Package"], capture_output=True, text=True).stdout.strip()
            debs[name] = deb
        check(sorted(debs) == ["velmor", "velmor-backend"], "packages made: %s" % sorted(debs))
        for name, deb in sorted(debs.items()):
            listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout
            paths = [line.split()[-1] for line in listing.splitlines()]
            for wanted in EXPECTED[name]:
                check(wanted in paths, "%s lacks %s" % (name, wanted))
            check(not [p for p in paths if "/usr/local" in p or BUILD in p], "%s holds stray paths" % name)
            depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
            for wanted in DEPENDS[name]:
                check(re.search(r"(^|[ ,|])%s( |,|$)" % re.escape(wanted), depends), "%s: Depends lacks %s: %s" %
                      (name, wanted, depends))
            print("%s: %d files; Depends: %s" % (name, sum(1 for p in paths if not p.endswith("/")), depends.strip()))
            mode = [line.split()[0] for line in listing.splitlines() if line.endswith("./etc/velmor/backend.conf")]
            if name == "velmor-backend":
                check(mode == ["-rw-------"], "the settings file is not root's alone: %s" % mode)
        if not shutil.which("lintian"):
            print("lintian is not installed (./dev setup installs deps/install.txt)")
            raise SystemExit(SKIP)
        out = subprocess.run(["lintian", "--display-info", "--fail-on", "none"] + sorted(debs.values()), capture_output=True,
                             text=True)
        check(out.returncode == 0, "lintian did not run: %s" % out.stderr)
        tags = [line for line in out.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        print("lintian:\n" + ("\n".join(tags) if tags else "(nothing)"))
        errors = [t for t in tags if t.startswith("E: ")]
        check(not errors, "lintian errors: %s" % errors)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def private_bus(run):
    """A session bus with nothing on it (no Secret Service)."""
    conf = os.path.join(run.tmp, "empty-bus.conf")
    with open(conf, "w") as f:
        f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>"
                '<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
                '<allow own="*"/></policy></busconfig>'
                % run.tmp)
    out = subprocess.run(["dbus-daemon", "--config-file=" + conf, "--fork", "--print-address=1", "--print-pid=1"],
                         capture_output=True, text=True, check=True).stdout.split()
    from localrun import _Forked
    run.procs.append(_Forked(int(out[1])))
    return out[0]


def case_quiet(kind):
    if kind == "keyring" and os.environ.get("VELMOR_SECRET_SERVICE") != "1":
        print("no keyring: %s (run inside tests/with-services)" % os.environ.get("VELMOR_SECRET_SERVICE_SKIP", "?"))
        raise SystemExit(SKIP)
    run = Run(BUILD)
    try:
        bus = {"keyring": os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "nobus": None}.get(kind)
        if kind == "nokeyring":
            bus = private_bus(run)
        run.display()
        prefix = install(os.path.join(run.tmp, "destdir"))
        url, etc = installed_backend(run, prefix, ["listen = 127.0.0.1:0", "data-dir = data"])
        results = {}
        for label, args in (("plain", []), ("verbose", ["--verbose"])):
            home, run_dir = fresh_home(os.path.join(run.tmp, label))
            err = os.path.join(run.tmp, label + ".err")
            with open(err, "w") as f:
                p = subprocess.Popen([os.path.join(prefix, "bin/velmor")] + args, stdout=subprocess.DEVNULL, stderr=f,
                                     env=user_env(home, run_dir, VELMOR_API_BASE_URL=url,
                                                  DBUS_SESSION_BUS_ADDRESS=bus))
            run.procs.append(p)
            before = len(devices(prefix, os.path.join(etc, "data")))
            end = time.time() + 40
            while len(devices(prefix, os.path.join(etc, "data"))) == before:
                check(time.time() < end and p.poll() is None, "the player did not register")
                time.sleep(0.2)
            # The first-run screen comes right after; give it time to draw and to settle.
            time.sleep(3)
            check(p.poll() is None, "the player ended")
            p.send_signal(signal.SIGTERM)
            p.wait(10)
            with open(err, encoding="utf-8", errors="replace") as f:
                results[label] = f.read().splitlines()
        plain = results["plain"]
        print("%s, plain start: %d lines on standard error%s" % (kind, len(plain), "".join("\n  " + l for l in plain)))
        if kind == "keyring":
            check(plain == [], "a plain start wrote %r" % plain)
        else:
            # The one line, with the first reason in parentheses.
            check(len(plain) == 1 and plain[0].startswith(KEYRING_LINE + " ("),
                  "a plain start wrote %r, expected the keyring line alone" % plain)
        verbose = results["verbose"]
        print("%s, --verbose: %d lines" % (kind, len(verbose)))
        first = [int(m.group(1)) for m in (re.search(r"first frame of firstRun at (\d+) ms", l) for l in verbose) if m]
        check(first, "--verbose did not bring the boot lines back: %r" % verbose[:20])
        # Counted from the process start, not the machine's.
        check(0 < first[0] < 60000, "first frame at %d ms" % first[0])
        print("%s: first frame of the first-run screen %d ms after the process start" % (kind, first[0]))
    finally:
        run.stop()


def case_quiet_playing():
    """A channel plays with the audio output the machine offers (here none: every ALSA device and
    PipeWire are tried): still nothing on standard error but the keyring line."""
    run = Run(BUILD)
    try:
        run.display()
        run.accessibility_bus()  # the screen is driven through it; no keyring on it
        import e2edrive
        from e2edrive import find, focus, key, type_into, press
        e2edrive.load()
        prefix = install(os.path.join(run.tmp, "destdir"))
        url, _ = installed_backend(run, prefix, ["listen = 127.0.0.1:0", "data-dir = data"])
        folder = os.path.join(run.tmp, "panel")
        e2edrive.panel_files(folder, [{"category_id": "1", "category_name": "Ulusal"}],
                             [{"num": 1, "name": "Anadolu", "stream_id": 101, "category_id": "1"}])
        run.panel(folder, "demo", "gizli", media=True)
        home, run_dir = fresh_home(os.path.join(run.tmp, "user"))
        err = os.path.join(run.tmp, "player.err")
        env = user_env(home, run_dir, VELMOR_API_BASE_URL=url, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])
        with open(err, "w") as f:
            p = subprocess.Popen([os.path.join(prefix, "bin/velmor")], stdout=subprocess.DEVNULL, stderr=f, env=env)
        run.procs.append(p)
        find("heading", "Yeni playlist", seconds=60)
        type_into(find("text", "Sunucu adresi"), run.panel_url)
        type_into(find("text", "Kullanıcı adı"), "demo")
        type_into(find("password text"), "gizli")
        press(find("push button", "Ekle ve yükle"))
        press(find("page tab", "Canlı TV", seconds=30))
        focus(find("push button", "Anadolu", seconds=30))
        key("Return")
        find("animation", "Anadolu", seconds=30)
        time.sleep(5)  # playing, its audio output opened
        e2edrive.shot("installed-playing")
        check(p.poll() is None, "the player ended")
        p.send_signal(signal.SIGTERM)
        p.wait(10)
        with open(err, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        print("playing: %d lines on standard error%s" % (len(lines), "".join("\n  " + l for l in lines)))
        check(len(lines) == 1 and lines[0].startswith(KEYRING_LINE), "playing wrote %r" % lines[:30])
    finally:
        run.stop()


def case_backend_config():
    """The service's settings file: option over environment over file over built-in; relative file
    names beside the file; a wrong line refused with its number."""
    tmp = tempfile.mkdtemp(prefix="velmor-config-")
    program = os.path.join(BUILD, "backend/velmor-backend")
    try:
        conf = os.path.join(tmp, "etc", "backend.conf")
        os.makedirs(os.path.dirname(conf))

        def write(*lines):
            with open(conf, "w") as f:
                f.write("# settings\n\n" + "".join(line + "\n" for line in lines))

        def start(args=(), env=None):
            """The 'listening on' line of a start, or the failure's exit code and standard error."""
            p = subprocess.Popen([program, "--config", conf] + list(args), stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, env=dict({"PATH": "/usr/bin:/bin", "HOME": tmp},
                                                                            **(env or {})))
            line = p.stdout.readline()  # empty: the program ended without listening
            if line:
                p.terminate()
                p.wait(10)
                return line
            return p.wait(10), p.stderr.read()

        write("listen = 127.0.0.1:0", "data-dir = data", "threads = 2", "playlist-limit = 7")
        line = start()
        check("2 threads" in line and "playlist limit 7" in line, "the file's values: " + repr(line))
        check(os.path.isfile(os.path.join(tmp, "etc", "data", "secret.key")), "data-dir is not read beside the file")
        line = start(env={"VELMOR_BACKEND_THREADS": "3"})
        check("3 threads" in line and "playlist limit 7" in line, "the environment over the file: " + repr(line))
        line = start(["--threads", "5"], env={"VELMOR_BACKEND_THREADS": "3"})
        check("5 threads" in line, "the option over the environment: " + repr(line))

        write("listen = 127.0.0.1:0", "data-dir = data", "tls-cert = tls/cert.pem", "tls-key = tls/key.pem")
        code, err = start()
        check(code == 1 and os.path.join(tmp, "etc", "tls") + "/" in err,
              "TLS files are not looked for beside the file: %r" % err)

        write("listen = 127.0.0.1:0", "lisen = 0.0.0.0:80")
        code, err = start()
        check(code == 2 and conf + ":4:" in err, "a wrong name was not refused with its line: %r %r" % (code, err))
        write("listen 127.0.0.1:0")
        code, err = start()
        check(code == 2 and conf + ":3:" in err, "a line without '=' was not refused: %r" % err)
        os.remove(conf)
        code, err = start()
        check(code == 2 and "cannot read" in err, "a missing file was not refused: %r" % err)
        print("settings file: precedence, relative names and refusals as documented")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


class Stranger(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"status":"up"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def healthz(url):
    import urllib.request
    with urllib.request.urlopen(url + "/healthz", timeout=5) as r:
        return r.read().decode()


def case_run_app():
    tmp = tempfile.mkdtemp(prefix="velmor-runapp-")
    procs = []
    try:
        # A build folder whose player only says which backend it was given.
        fake = os.path.join(tmp, "build")
        os.makedirs(os.path.join(fake, "bin"))
        os.makedirs(os.path.join(fake, "backend"))
        os.symlink(os.path.join(BUILD, "backend/velmor-backend"), os.path.join(fake, "backend/velmor-backend"))
        with open(os.path.join(fake, "bin/velmor"), "w") as f:
            f.write("#!/bin/sh\necho \"player: ${VELMOR_API_BASE_URL:-build default}\"\n"
                    "curl -s \"${VELMOR_API_BASE_URL:-$ORIGINAL}/healthz\" 2>/dev/null || "
                    "/usr/bin/python3 -c 'import sys,urllib.request;"
                    "print(urllib.request.urlopen(sys.argv[1]+\"/healthz\").read().decode())' "
                    "\"${VELMOR_API_BASE_URL:-$ORIGINAL}\"\n")
        os.chmod(os.path.join(fake, "bin/velmor"), 0o755)

        def run_app(port):
            url = "http://127.0.0.1:%d" % port
            env = dict(os.environ, VELMOR_API_BASE_URL=url, ORIGINAL=url,
                       VELMOR_BACKEND_DATA_DIR=os.path.join(tmp, "data-%d" % port))
            out = subprocess.run([os.path.join(SOURCE, "tools/run-app"), fake], capture_output=True, text=True, env=env,
                                 timeout=60)
            return out

        # A stranger holds the address: ours starts elsewhere and the player is pointed there.
        port = free_port()
        server = http.server.HTTPServer(("127.0.0.1", port), Stranger)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        out = run_app(port)
        server.shutdown()
        print("stranger:", out.stdout.strip(), out.stderr.strip())
        check(out.returncode == 0, out.stderr)
        check("something other than velmor-backend answers on 127.0.0.1:%d" % port in out.stderr, out.stderr)
        told = re.search(r"player: (http://127\.0\.0\.1:(\d+))", out.stdout)
        check(told and int(told.group(2)) != port, "the player was not given another address: " + out.stdout)
        check('"service":"velmor-backend"' in out.stdout, "the player's address is not our backend: " + out.stdout)

        # Ours already runs there: used as it is, nothing else started.
        port = free_port()
        log = os.path.join(tmp, "own.log")
        own = subprocess.Popen([os.path.join(BUILD, "backend/velmor-backend"), "--listen", "127.0.0.1:%d" % port,
                                "--data-dir", os.path.join(tmp, "own")], stdout=open(log, "w"),
                               stderr=subprocess.STDOUT)
        procs.append(own)
        wait_line(log, "listening on")
        out = run_app(port)
        print("ours:", out.stdout.strip(), out.stderr.strip())
        check(out.returncode == 0 and "player: http://127.0.0.1:%d\n" % port in out.stdout, out.stdout + out.stderr)
        check("listening on" not in out.stdout and "starting ours" not in out.stderr, "a second backend was started")
        own.terminate()
        own.wait(10)

        # Nothing there: ours starts on the build's address.
        port = free_port()
        out = run_app(port)
        print("nothing:", out.stdout.strip(), out.stderr.strip())
        check(out.returncode == 0, out.stderr)
        check("listening on http://127.0.0.1:%d" % port in out.stdout, "ours did not start on the address: " + out.stdout)
        check('"service":"velmor-backend"' in out.stdout, out.stdout)
    finally:
        for p in procs:
            if p.poll() is None:
                p.kill()
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    try:
        if CASE == "run":
            case_run()
        elif CASE == "validate":
            case_validate()
        elif CASE == "package":
            case_package()
        elif CASE == "quiet" and sys.argv[3] == "playing":
            case_quiet_playing()
        elif CASE == "quiet":
            case_quiet(sys.argv[3])
        elif CASE == "backend-config":
            case_backend_config()
        elif CASE == "run-app":
            case_run_app()
        else:
            raise SystemExit("unknown case " + CASE)
    except AssertionError as e:
        print("FAILED:", e)
        print("0 passed, 1 failed")
        raise SystemExit(1)
    print("1 passed, 0 failed")


main()
