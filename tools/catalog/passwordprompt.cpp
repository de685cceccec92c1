// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordprompt.h"

#include <QByteArray>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

// Takes the password from the environment, or reads one line from standard input, where the end of
// input closes the line as a newline does. The prompt goes to standard error, so standard output
// carries results only. Piped input gets no prompt and no change of terminal settings.
QString readPassword() {
    const QByteArray env = qgetenv("VELMOR_PASSWORD");
    if (!env.isNull()) return QString::fromUtf8(env);
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs("Şifre: ", stderr);
        std::fflush(stderr);
        ::tcgetattr(STDIN_FILENO, &saved);
        // Only this copy is changed; saved keeps the settings to put back afterwards.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QByteArray line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.append(char(c));
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputs("\n", stderr);
    }
    if (line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}
