// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a programme guide (XMLTV) of CHANNELS channels over DAYS days, starting two days before
// today, for the guide benchmarks: programmes of 15 to 120 minutes with Turkish titles,
// descriptions of 10 to 90 bytes on three in four, categories, episode numbers for some. Deterministic (the
// same arguments give the same file, apart from today's date).
//   velmor-gen-guide CHANNELS DAYS OUT.xml
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

namespace {
const char* const words[] = {"akşam", "haber", "gündem", "spor", "maç", "özet", "belgesel", "doğa", "yaşam",
                             "şehir", "müzik", "dizi", "bölüm", "film", "sinema", "çocuk", "çizgi", "hava",
                             "durumu", "ekonomi", "piyasa", "söyleşi", "konuk", "yarışma", "büyük", "final",
                             "tarih", "gezi", "mutfak", "lezzet", "sağlık", "bilim", "teknoloji", "canlı"};
constexpr int wordCount = sizeof words / sizeof *words;
const char* const categories[] = {"Haber", "Spor", "Film", "Dizi", "Belgesel", "Çocuk", "Müzik", "Eğlence"};

// Formats Unix seconds as an XMLTV time. gmtime_r gives UTC, which is what makes the fixed +0000
// correct: 0 becomes "19700101000000 +0000", 20 characters that fit the buffer.
std::string stamp(long long t) {
    const std::time_t tt = std::time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S +0000", &tm);
    return b;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: velmor-gen-guide CHANNELS DAYS OUT.xml\n", stderr);
        return 2;
    }
    const int channels = std::atoi(argv[1]), days = std::atoi(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out) return 1;
    // Must come before the first write to the stream.
    std::setvbuf(out, nullptr, _IOFBF, 1 << 20);
    // The fixed seed makes the output repeatable. Adding, removing or moving one rng() call
    // changes everything generated after it.
    std::mt19937 rng(23);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    // Rounds down to midnight UTC, then goes back two days: 1000000 becomes 950400, then 777600.
    const long long from = now - now % 86400 - 2 * 86400;
    std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"velmor-gen-guide\">\n", out);
    for (int c = 0; c < channels; ++c)
        std::fprintf(out, "  <channel id=\"ch%d.tr\"><display-name lang=\"tr\">Kanal %d</display-name>"
                          "<icon src=\"http://logo.example/%d.png\"/></channel>\n", c, c, c);
    std::string text;
    for (int c = 0; c < channels; ++c) {
        long long t = from;
        const long long end = from + days * 86400LL;
        int n = 0;
        // Programmes follow each other without gaps. Only the start is checked against end, so the
        // last one may run past it.
        while (t < end) {
            // Lengths are multiples of 15 minutes: a draw of 3 gives 60.
            const long long len = 60LL * (15 + 15 * (rng() % 8)); // 15..120 minutes
            text = "  <programme start=\"" + stamp(t) + "\" stop=\"" + stamp(t + len) + "\" channel=\"ch" +
                   std::to_string(c) + ".tr\"><title>";
            for (int w = 0, k = 1 + rng() % 4; w < k; ++w)
                text += std::string(w ? " " : "") + words[rng() % wordCount];
            text += "</title>";
            if (rng() % 4) { // most programmes have a description
                text += "<desc>";
                // The target is 10 to 89 bytes, not characters, so "ş" counts as two. The loop
                // stops after the word that reaches it: for 10, "haber " has 6 bytes and "haber
                // spor " ends it at 11.
                const size_t descFrom = text.size(), target = 10 + rng() % 80;
                while (text.size() - descFrom < target)
                    text += std::string(words[rng() % wordCount]) + (rng() % 9 ? " " : ". ");
                text += "</desc>";
            }
            text += "<category>";
            // The 8 must match the number of entries in categories.
            text += categories[rng() % 8];
            text += "</category>";
            // One programme in three gets a number. The xmltv_ns parts count from zero, so a draw
            // of 2 with n = 47 writes "2.7.", season 3, episode 8.
            if (rng() % 3 == 0)
                text += "<episode-num system=\"xmltv_ns\">" + std::to_string(rng() % 5) + "." +
                        std::to_string(n % 40) + ".</episode-num>";
            text += "</programme>\n";
            std::fwrite(text.data(), 1, text.size(), out);
            t += len;
            ++n;
        }
    }
    std::fputs("</tv>\n", out);
    // fclose writes out what is still buffered, so a full disk may show only here.
    return std::fclose(out) == 0 ? 0 : 1;
}
