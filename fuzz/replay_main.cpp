// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target over saved inputs (files or folders), so found cases stay regression tests.
#include <QDirIterator>
#include <QFile>
#include <cstdint>
#include <cstdio>

// Stands in for the fuzzing engine: it collects the files named on the command line, walking
// folders with their subfolders, and hands the bytes of each to the target linked in. A failing
// target ends the process itself. The exit code is 0 after at least one input, 1 when there was
// none and 2 when a file cannot be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        QStringList files;
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        } else {
            files << path;
        }
        // Directory order is unspecified; sorting makes runs repeatable.
        files.sort();
        for (const QString& f : files) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
                return 2;
            }
            const QByteArray data = file.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    return inputs > 0 ? 0 : 1;
}
