// Record making and the paths built from favorite lines and record fields.

#include "fuzz/fuzzinput.h"
#include "logstore/storepaths.h"
#include "logstore/storetext.h"
#include "logstore/threadrecord.h"
#include "platform/firstline.h"

#include <QFile>

#include <cstdlib>

namespace {

// A built path must stay inside the root and hold no "." or ".." component.
void checkInside(const QString& root, const std::optional<QString>& path) {
    if (!path)
        return;
    if (!path->startsWith(root + QLatin1Char('/')))
        std::abort();
    const QStringList parts = path->mid(root.size() + 1).split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int entry = fuzzinput::takeByte(data, size);
    const QString line = storetext::decode(fuzzinput::bytes(data, size));
    const ThreadRecord record = makeRecord(line, entry);
    if (record[ThreadRecord::EntryNo] != QString::number(entry))
        std::abort();
    const QString root = QStringLiteral("/store/log");
    checkInside(root, storepaths::threadFilePath(root, record, QStringLiteral(".dat")));
    const std::optional<QString> indexPath = storepaths::indexPathOfLine(root, line);
    checkInside(root, indexPath);
    // The search opens the same files through the system's form of the path.
    QByteArray native;
    if (storepaths::nativeIndexPathOfLine(storepaths::nativeRootOf(root), line, native) !=
            indexPath.has_value() ||
        (indexPath && native != platform::pathBytes(*indexPath)))
        std::abort();
    (void)storepaths::relativePathOf(record);
    return 0;
}
