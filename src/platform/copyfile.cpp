/*
 * Builds and recognises temporary file names: a fixed prefix, a random 64-bit number in base 36
 * and a fixed suffix.
 */
#include "copyfile.h"

#include <QRandomGenerator>

#include <algorithm>

namespace platform {
namespace {

const QString temporaryPrefix = QStringLiteral(".stowlet-");
const QString temporarySuffix = QStringLiteral(".part");

} // namespace

QString temporaryName() {
    return temporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 36) +
           temporarySuffix;
}

bool isTemporaryName(const QString& name) {
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return false;
    // The suffix has no '-', the prefix's last character, so the two cannot overlap and this
    // length is at least 0.
    const QStringView digits = QStringView(name).sliced(
        temporaryPrefix.size(), name.size() - temporaryPrefix.size() - temporarySuffix.size());
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

} // namespace platform
