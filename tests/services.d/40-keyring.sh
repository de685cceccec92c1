# SPDX-License-Identifier: GPL-3.0-or-later
# A private D-Bus session bus with an unlocked gnome-keyring for the Secret Service tests.
# Sourced for every test run (also as root without a session): it must never stop the run.
# Exports VELMOR_SECRET_SERVICE=1 when the service answers, else VELMOR_SECRET_SERVICE_SKIP=reason.
velmor_keyring_start() {
    local need
    for need in dbus-daemon gnome-keyring-daemon dbus-send secret-tool; do
        if ! command -v "$need" >/dev/null 2>&1; then
            export VELMOR_SECRET_SERVICE_SKIP="$need is not installed (./dev setup installs deps/persistence.txt)"
            return 0
        fi
    done
    local base out addr bus_pid kr_pid i
    base=$(mktemp -d "${VELMOR_TEST_TMP:-/tmp}/keyring.XXXXXX") || {
        export VELMOR_SECRET_SERVICE_SKIP="no temporary folder for the keyring"
        return 0
    }
    mkdir -p "$base/data" "$base/run" && chmod 700 "$base/run"
    # No service directories: the bus must not start a keyring of its own (without our password,
    # on the real home) when the first client asks for the Secret Service before ours is up.
    cat >"$base/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$base</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    out=$(timeout 10 dbus-daemon --config-file="$base/bus.conf" --fork --nopidfile --print-address=1 --print-pid=1 \
        2>"$base/bus.log")
    addr=$(printf '%s\n' "$out" | sed -n 1p)
    bus_pid=$(printf '%s\n' "$out" | sed -n 2p)
    if [ -z "$addr" ] || [ -z "$bus_pid" ]; then
        export VELMOR_SECRET_SERVICE_SKIP="dbus-daemon did not start: $(head -c 300 "$base/bus.log" 2>/dev/null)"
        return 0
    fi
    velmor_cleanup+=("kill $bus_pid 2>/dev/null")
    export DBUS_SESSION_BUS_ADDRESS="$addr"
    # The keyring lives in the private folder; the password only unlocks this throw-away keyring.
    printf 'velmor-test' | env XDG_DATA_HOME="$base/data" XDG_RUNTIME_DIR="$base/run" \
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$base/keyring.log" 2>&1 &
    kr_pid=$!
    velmor_cleanup+=("kill $kr_pid 2>/dev/null")
    for i in $(seq 50); do
        if timeout 2 dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
            # The first item creates the unlocked "login" collection behind the default alias; without
            # it a store would wait for a password prompt that nobody can answer.
            if printf 'x' | timeout 10 secret-tool store --label="velmor probe" velmor-probe 1 >/dev/null 2>&1 &&
                timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
                    org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q '/collection/'; then
                export VELMOR_SECRET_SERVICE=1
                unset VELMOR_SECRET_SERVICE_SKIP
                return 0
            fi
            export VELMOR_SECRET_SERVICE_SKIP="gnome-keyring-daemon has no unlocked default collection"
            return 0
        fi
        kill -0 "$kr_pid" 2>/dev/null || break
        sleep 0.1
    done
    export VELMOR_SECRET_SERVICE_SKIP="gnome-keyring-daemon did not answer: $(head -c 300 "$base/keyring.log" 2>/dev/null)"
    return 0
}
velmor_keyring_start || true
unset -f velmor_keyring_start
