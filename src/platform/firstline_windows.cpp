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

} // namespace platform
