# SPDX-License-Identifier: GPL-3.0-or-later
"""A local world for the player: its own Xvfb, backend, loopback panel and session bus, and the
activation page driven over HTTP as a phone would. Used by ./dev demo, the end-to-end tests and the
start-up benchmark. Everything it starts it stops."""
import html
import http.cookiejar
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request


def cpu_seconds(pid):
    """User and system time of every thread of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_line(path, pattern, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        with open(path, encoding="utf-8", errors="replace") as f:
            m = re.search(pattern, f.read())
        if m:
            return m
        time.sleep(0.02)
    raise AssertionError("no line %r in %s" % (pattern, path))


class _Forked:
    """A daemon that forked itself: known by its pid only."""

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

    kill = terminate


class Run:
    def __init__(self, build, home=None):
        self.build = build
        self.tmp = home or tempfile.mkdtemp(prefix="velmor-run-")
        self.own_tmp = home is None
        os.makedirs(self.tmp, exist_ok=True)
        self.procs = []
        self.backend_url = self.panel_url = None
        self.backend_dir = os.path.join(self.tmp, "backend")

    def start(self, args, out=None, env=None):
        p = subprocess.Popen(args, env=env, stdout=out or subprocess.DEVNULL, stderr=subprocess.STDOUT, text=True)
        self.procs.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
        for p in self.procs:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        self.procs = []
        if self.own_tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def display(self):
        """A display of its own, so that typed keys reach this run's window and no other. Xvfb picks
        the number itself, so runs started at the same moment never share one."""
        read, write = os.pipe()
        p = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                             pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(p)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                assert chunk, "Xvfb did not start"
                number += chunk
        os.environ["DISPLAY"] = ":" + number.decode().strip()

    def accessibility_bus(self):
        """A private session bus with the accessibility bus on it. No service folders: the bus must not
        start a keyring of its own, which would ask for a password nobody can type."""
        conf = os.path.join(self.tmp, "bus.conf")
        with open(conf, "w") as f:
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>' % self.tmp)
        bus = subprocess.run(["dbus-daemon", "--config-file=" + conf, "--fork", "--print-address=1",
                              "--print-pid=1"], capture_output=True, text=True, check=True).stdout.split()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
        self.procs.append(_Forked(int(bus[1])))
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # Ready once the accessibility bus tells its address.
        end = time.time() + 15
        while subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], capture_output=True).returncode != 0:
            assert time.time() < end, "the accessibility bus did not start"
            time.sleep(0.05)

    def backend(self):
        log = os.path.join(self.tmp, "backend.log")
        self.start([os.path.join(self.build, "backend/velmor-backend"), "--listen", "127.0.0.1:0",
                    "--data-dir", self.backend_dir], open(log, "w"))
        self.backend_url = wait_line(log, r"listening on (http://127\.0\.0\.1:\d+)").group(1)
        return self.backend_url

    def panel(self, folder, user, password, port=0, extra=(), seconds=20, media=False):
        """extra: further velmor-testpanel options; seconds: how long it may take to listen (making
        media on a first run takes a while); media: serve the tests' generated streams, kept in the build
        folder as the tests keep them."""
        if media:
            extra = ["--media", self.build] + list(extra)
            seconds = max(seconds, 180)
        log = os.path.join(self.tmp, "panel.log")
        self.start([os.path.join(self.build, "tests/fixtures/velmor-testpanel"), "--dir", folder, "--user", user,
                    "--password", password, "--port", str(port)] + list(extra), open(log, "w"))
        self.panel_url = "http://127.0.0.1:" + wait_line(log, r"port (\d+)", seconds).group(1)
        return self.panel_url

    def player(self, data, log, accessible=False, out=None, events=True, args=(), backend_url=None):
        """events: the player's event lines (boot, media), which tests and benchmarks read and a plain
        start leaves out."""
        env = dict(os.environ, VELMOR_API_BASE_URL=backend_url or self.backend_url, QT_QPA_PLATFORM="xcb")
        if events:
            env.setdefault("QT_LOGGING_RULES", "velmor.*.debug=true;default.debug=true")
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        return self.start([os.path.join(self.build, "bin/velmor"), "--data-dir", data] + list(args),
                          out or open(log, "w"), env=env)

    def _admin(self, *args):
        return subprocess.run([os.path.join(self.build, "backend/velmor-backend"), "--data-dir", self.backend_dir,
                               "admin"] + list(args), capture_output=True, text=True)

    def world(self):
        """Display, session and accessibility bus, backend: what every run of the player needs."""
        self.display()
        self.accessibility_bus()  # a desktop has a session bus; without one every store call waits for autolaunch
        return self.backend()

    def registered_code(self, seconds=30):
        """The code of the device that registered last, once one has."""
        end = time.time() + seconds
        while time.time() < end:
            found = self.newest_device()
            if found:
                return found[0]
            time.sleep(0.2)
        raise AssertionError("no device registered within %d s" % seconds)

    def newest_device(self):
        """(code, playlist count) of the device that registered last, or None before any did."""
        rows = [line.split() for line in self._admin("list-devices").stdout.splitlines()[1:] if line.strip()]
        if not rows:
            return None
        rows.sort(key=lambda r: r[-2:])
        return rows[-1][0], int(rows[-1][2])

    def device_key(self, code):
        result = self._admin("device-key", code)
        assert result.returncode == 0, result.stderr
        return result.stdout.strip()

    def add_through_activation_page(self, code, key, name, user, password, m3u_url=None):
        """Adds the panel account of this run, or with m3u_url an M3U address instead."""
        opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))

        def hidden(page, field):
            m = re.search(r'<input type="hidden" name="%s" value="([^"]*)">' % field, page)
            assert m, "the activation page has no %s field" % field
            return html.unescape(m.group(1))

        base = self.backend_url
        page = opener.open(base + "/aktivasyon?code=" + urllib.parse.quote(code)).read().decode()
        page = opener.open(base + "/aktivasyon", urllib.parse.urlencode(
            {"code": code, "key": key, "csrf": hidden(page, "csrf")}).encode()).read().decode()
        page = opener.open(base + "/aktivasyon/playlist", urllib.parse.urlencode(
            dict({"csrf": hidden(page, "csrf"), "grant": hidden(page, "grant"), "name": name},
                 **({"kind": "m3u", "m3u_url": m3u_url} if m3u_url else
                    {"kind": "xtream", "server": self.panel_url, "username": user, "password": password}))
        ).encode()).read().decode()
        return page
