/*
 * Copies a file by way of a temporary file named here and recognizes such names later, so the
 * maker and the test of a name must change together.
 */
#include "filecopy.h"

#include "platform/copyfile.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace transfer {

namespace {

const QString temporaryPrefix = QStringLiteral(".stowlet-");
const QString temporarySuffix = QStringLiteral(".part");

QString temporaryName() {
    // 64 random bits in base 36 give 1 to 13 characters from 0-9 and lower-case a-z, the set
    // isTemporaryName() accepts.
    return temporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 36) +
           temporarySuffix;
}

} // namespace

bool isTemporaryName(const QString& name) {
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return false;
    // The suffix holds no '-', so prefix and suffix cannot overlap and the length is never
    // negative: ".stowlet-1z.part" has 16 characters, and less 9 and 5 that leaves 2.
    const QStringView digits = QStringView(name).sliced(
        temporaryPrefix.size(), name.size() - temporaryPrefix.size() - temporarySuffix.size());
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

CopyResult copyReplacing(const QString& from, const QString& to, bool durable) {
    switch (platform::copyThroughTemporary(from, to, temporaryName, durable)) {
    case platform::CopyOutcome::Copied:
        return CopyResult::Copied;
    case platform::CopyOutcome::SameFile:
        return CopyResult::SameFile;
    case platform::CopyOutcome::Failed:
        break;
    }
    return CopyResult::Failed;
}

} // namespace transfer
