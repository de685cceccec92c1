# SPDX-License-Identifier: GPL-3.0-or-later
# A private PostgreSQL cluster on loopback for the backend tests and benchmark: exports
# VELMOR_TEST_PG_URL (a superuser connection to the "postgres" database). Without PostgreSQL
# the variable stays unset and those tests skip.
velmor_pg_start() {
    local bin=/usr/lib/postgresql/15/bin dir pw port runas=()
    if [ ! -x "$bin/initdb" ]; then
        echo "postgres: $bin/initdb not found; PostgreSQL tests will skip" >&2
        return 0
    fi
    dir=$(mktemp -d /tmp/velmor-pg.XXXXXX) || return 0
    velmor_cleanup+=("rm -rf '$dir'")
    # initdb refuses to run as root; the cluster then belongs to the postgres account.
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$dir"
        runas=(runuser -u postgres --)
    fi
    pw=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    (umask 077 && printf '%s\n' "$pw" >"$dir/pw")
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pw"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    if ! "${runas[@]}" "$bin/initdb" -D "$dir/data" -U velmor --pwfile="$dir/pw" --auth=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
        echo "postgres: initdb failed: $(tail -3 "$dir/initdb.log")" >&2
        return 0
    fi
    rm -f "$dir/pw"
    if ! "${runas[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off -c max_connections=200" \
        start >/dev/null 2>&1; then
        echo "postgres: the server did not start: $(tail -3 "$dir/server.log" 2>/dev/null)" >&2
        return 0
    fi
    velmor_cleanup+=("${runas[*]} $bin/pg_ctl -D '$dir/data' -m fast -w stop >/dev/null 2>&1")
    export VELMOR_TEST_PG_URL="postgresql://velmor:$pw@127.0.0.1:$port/postgres"
}
velmor_pg_start
unset -f velmor_pg_start
