// The search run over one fuzzed index line, with conditions chosen by the first bytes.

#include "fuzz/fuzzinput.h"
#include "search/searchrun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The favorite list names the same index file twice, so one fuzzed line can give no more than two
// results. The folder goes away with the QTemporaryDir when the process ends normally.
struct Store {
    QTemporaryDir dir;
    QString logRoot() const { return dir.path() + QStringLiteral("/log"); }
    QString favorite() const { return dir.path() + QStringLiteral("/favorite.idx"); }
    Store() {
        QDir().mkpath(logRoot() + QStringLiteral("/s/b"));
        QFile f(favorite());
        if (f.open(QIODevice::WriteOnly))
            f.write("s\\b\\1.idx\r\ns\\b\\1.idx\r\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One folder serves every input of the process; only the index file is rewritten each time.
    static Store store;
    const uint8_t choice = fuzzinput::takeByte(data, size);
    const uint8_t compare = fuzzinput::takeByte(data, size);
    const uint8_t valueLength = fuzzinput::takeByte(data, size);
    // At most 15 bytes become the search value, fewer when the input is shorter; the rest becomes
    // the index file.
    const size_t take = std::min<size_t>(valueLength % 16, size);
    const QString value =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(take));
    data += take;
    size -= take;
    {
        // The inner block closes the file, which flushes it, before the search opens it.
        QFile f(store.logRoot() + QStringLiteral("/s/b/1.idx"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ConditionPanel panel(nullptr, QStringLiteral("2024/05/01"));
    panel.startUp();
    panel.selectField(0, choice % FieldChoiceCount);
    panel.setValueText(0, value);
    // The comparison and its negation come from separate parts of one byte: 0x12 gives comparison
    // 2, negated.
    panel.selectCompare(0, compare % 4);
    panel.setNegate(0, compare & 0x10);
    const search::Outcome out = search::run(panel, store.favorite(), store.logRoot());
    if (!out.message.isEmpty())
        return 0;
    // The list keeps one row even when nothing was found, hence the max with 1.
    if (out.table.resultCount() < 0 || out.table.resultCount() > 2 ||
        out.listItems.size() != std::max(1, out.table.resultCount()))
        std::abort();
    return 0;
}
