#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A large extended M3U as providers serve it: every usual attribute, CRLF lines, separator entries,
per-entry options. About 214 bytes an entry, so a million entries make a list of about 214 MB.

    gen_m3u.py N OUT

Deterministic (fixed seed): every run measures the same bytes."""
import random
import sys

PREFIXES = ["TR:", "TR |", "[UK]", "DE |", "(FR)", "US -", "AR:", "NL:", "", ""]
WORDS = ["Show", "Haber", "Spor", "Sinema", "Çocuk", "Belgesel", "Müzik", "İstanbul", "Ulusal", "Aile",
         "Dizi", "Film", "Kanal", "News", "Sports", "Movies", "Kids", "Arena", "Max", "Plus", "Gold",
         "Premium", "Şampiyon", "Göz", "Yeşil", "Işık", "Action", "Cinema", "Family", "World"]
QUALITY = ["HD", "FHD", "4K", "SD", "UHD", "HD (Yedek)", "HEVC", "1080P", "", ""]
COUNTRIES = ["TR", "UK", "DE", "FR", "US", "AR", "NL"]
LANGUAGES = ["Turkish", "English", "German", "French", "Arabic", "Dutch"]
GROUPS = ["TR | Ulusal", "TR | Spor", "TR | Sinema", "TR | Belgesel", "UK | News", "DE | Sport",
          "VIP | XXX Adult", "FR | Films", "US | Kids", "Yetişkin 18+", "AR | Dini", "TR | Müzik"] + \
         ["Paket %d" % i for i in range(1500)]


def name(rng):
    n = " ".join(rng.choice(WORDS) for _ in range(rng.randint(1, 3)))
    if rng.random() < 0.4:
        n = n.upper()
    return ("%s %s %s" % (rng.choice(PREFIXES), n, rng.choice(QUALITY))).strip()


def main():
    n, out = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(27)
    with open(out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write('#EXTM3U url-tvg="http://epg.provider.example/xmltv.php?username=user&password=pass"\n')
        group = rng.choice(GROUPS)
        for i in range(1, n + 1):
            if i % 1000 == 0:
                f.write('#EXTINF:-1 group-title="%s",===== %s =====\nhttp://provider.example/sep\n'
                        % (group, rng.choice(WORDS).upper()))
            if rng.random() < 0.02:  # providers list a category's channels together
                group = rng.choice(GROUPS)
            shown = name(rng)
            attrs = 'tvg-id="ch%d.%s" tvg-name="%s" tvg-logo="http://logo.example/%d.png" ' \
                    'group-title="%s"' % (i, rng.choice(COUNTRIES).lower(), shown, i, group)
            if rng.random() < 0.3:
                attrs += ' tvg-chno="%d"' % (i + 1000)
            if rng.random() < 0.25:
                attrs += ' tvg-country="%s" tvg-language="%s"' % (rng.choice(COUNTRIES), rng.choice(LANGUAGES))
            if rng.random() < 0.1:
                attrs += ' catchup="xc" catchup-days="3"'
            f.write("#EXTINF:-1 %s,%s\n" % (attrs, shown))
            if rng.random() < 0.05:
                f.write("#EXTVLCOPT:http-user-agent=Mozilla/5.0\n")
            f.write("http://pv.example/live/user/pass/%d.ts\n" % i)


main()
