#include "firstline.h"

#include "firstlinesteps.h"
#include "regularfile.h"

namespace platform {

QByteArray pathBytes(const QString& path) {
    return path.toUtf8();
}

bool readFirstLine(const QByteArray& pathBytes, QByteArray& line) {
    RegularFile file;
    if (!file.open(QString::fromUtf8(pathBytes)))
        return false;
    line.resize(0);
    return firstline::readOn(line, file.size(), [&file](char* into, qsizetype count, qsizetype) {
        return file.read(into, count);
    });
}

void readFirstLines(FirstLineRead* reads, int count) {
    // Windows has no advice to read a file's start ahead; the threads of the caller reading at
    // once are what keeps several reads under way.
    for (int i = 0; i < count; ++i)
        reads[i].found = readFirstLine(*reads[i].pathBytes, *reads[i].line);
}

} // namespace platform
