# SPDX-License-Identifier: GPL-3.0-or-later
"""Driving the running program the way a screen-reader user does: AT-SPI nodes by role and name,
keys typed with xdotool, screenshots of the whole display. Shared by the end-to-end tests; call
load() once the private accessibility bus is up (pyatspi binds to the bus it finds at import)."""
import json
import os
import subprocess
import time

pyatspi = None


def load():
    global pyatspi
    import pyatspi as module
    pyatspi = module
    return module


def world(run, sound=True):
    """The run's own display, accessibility bus and backend, and pyatspi bound to that bus."""
    if not sound:
        os.environ["VELMOR_AUDIO_OUTPUT"] = "null"
    run.display()
    run.accessibility_bus()
    module = load()
    run.backend()
    return module


def panel_files(folder, categories, streams):
    """The loopback panel's answers for an active account with these live categories and streams."""
    os.makedirs(folder)
    answers = {
        "account": {"user_info": {"username": "demo", "auth": 1, "status": "Active", "exp_date": "4102444800",
                                  "is_trial": "0", "active_cons": "0", "max_connections": "2"}},
        "get_live_categories": categories,
        "get_live_streams": streams,
    }
    for name, value in answers.items():
        with open(os.path.join(folder, name + ".json"), "w") as f:
            json.dump(value, f)


def app_node():
    desk = pyatspi.Registry.getDesktop(0)
    for i in range(desk.childCount):
        a = desk.getChildAtIndex(i)
        if a is not None and a.name == "Velmor":
            return a
    return None


def nodes(root):
    stack = [root] if root is not None else []
    while stack:
        n = stack.pop()
        yield n
        try:
            children = [n.getChildAtIndex(i) for i in range(n.childCount)]
        except Exception:
            continue
        stack.extend(c for c in reversed(children) if c is not None)


def showing(n):
    s = n.getState()
    return s.contains(pyatspi.STATE_SHOWING) and s.contains(pyatspi.STATE_VISIBLE)


def find(role, name=None, seconds=20, within=None, where=None):
    """The first showing node of that role (and name, and passing `where`), waited for."""
    end = time.time() + seconds
    while time.time() < end:
        for n in nodes(within or app_node()):
            try:
                if n.getRoleName() == role and (name is None or n.name == name) and showing(n) and \
                        (where is None or where(n)):
                    return n
            except Exception:
                pass
        time.sleep(0.2)
    seen = []
    for n in nodes(app_node()):
        try:
            if n.getRoleName() == role:
                seen.append(repr(n.name))
        except Exception:
            pass
    raise AssertionError("no %s named %r on screen (%s ones: %s)" % (role, name, role, ", ".join(seen[:12])))


def starting(role, prefix, seconds=20):
    """The first showing node of a role whose name starts with prefix, waited for."""
    end = time.time() + seconds
    seen = []
    while time.time() < end:
        seen = []
        for n in nodes(app_node()):
            try:
                if n.getRoleName() == role and showing(n):
                    seen.append(n.name)
                    if (n.name or "").startswith(prefix):
                        return n
            except Exception:
                pass
        time.sleep(0.2)
    raise AssertionError("no %s starting %r; seen %s" % (role, prefix, seen[:20]))


def scrolled_to(role, name, seconds=10):
    """A node below the fold: given the keyboard focus, which scrolls it into view."""
    end = time.time() + seconds
    while time.time() < end:
        for n in nodes(app_node()):
            try:
                if n.getRoleName() == role and n.name == name:
                    n.queryComponent().grabFocus()
                    return find(role, name, seconds=5)
            except Exception:
                pass
        time.sleep(0.2)
    raise AssertionError("no %s %r, shown or not" % (role, name))


def wait_for(what, test, seconds=20):
    end = time.time() + seconds
    while True:
        try:
            if test():
                return
        except Exception:
            pass
        assert time.time() < end, what
        time.sleep(0.2)


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    assert "Press" in names, "%r offers %s" % (node.name, names)
    assert action.doAction(names.index("Press")), "%r refused" % node.name


def focus(node):
    node.queryComponent().grabFocus()
    wait_for("focus did not reach %r" % node.name, lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)


def type_into(node, text):
    focus(node)
    subprocess.run(["xdotool", "type", "--delay", "5", text], check=True)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), check=True)


def shot(name):
    folder = os.environ.get("VELMOR_SHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def run_case(run, main, log_name="velmor.log"):
    """Runs main(), reports the way ctest reads it, and stops everything the run started."""
    try:
        main()
    except AssertionError as e:
        print("FAILED:", e)
        shot("e2e-failure")
        log = os.path.join(run.tmp, log_name)
        if os.path.exists(log):
            print(open(log, errors="replace").read()[-3000:])
        print("0 passed, 1 failed")
        run.stop()
        raise SystemExit(1)
    run.stop()
    print("1 passed, 0 failed")
