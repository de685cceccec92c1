#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Registers N devices with P playlists each on a running velmor-backend; prints one token a line."""
import http.client
import json
import sys
import uuid
from urllib.parse import urlparse

url, devices, playlists = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
u = urlparse(url)
conn = http.client.HTTPConnection(u.hostname, u.port, timeout=30)
run = uuid.uuid4().hex[:8]


def call(method, path, body, token=None):
    headers = {"Content-Type": "application/json", "Accept": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, "/api/v1" + path, json.dumps(body), headers)
    res = conn.getresponse()
    data = res.read()
    if res.status not in (200, 201):
        sys.exit(f"seed: {method} {path} answered {res.status}: {data[:200]!r}")
    return json.loads(data)


for i in range(devices):
    reg = call("POST", "/device/register", {"platform": "linux", "hardware_id": f"bench-{run}-{i}",
                                            "model": "Linux PC", "os_version": "bench", "app_version": "1.0.6"})
    for p in range(playlists):
        call("POST", "/playlists", {"name": f"Liste {p}", "type": "xtream", "url": f"http://panel{p}.example:8080",
                                    "username": f"user{i}", "password": f"pass{i}-{p}", "epg_url": None},
             reg["token"])
    print(reg["token"])
