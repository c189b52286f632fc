#include "infotext.h"

#include "logstore/numbers.h"

#include <QStringList>

namespace infotext {
namespace {

// A stored number shown in plain decimal: no exponent, no trailing zeros.
QString plainNumber(double value) {
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == u"-0")
        text = QStringLiteral("0");
    return text;
}

// The shown importance is the stored value less 5; a stored text that is no number is shown
// as it stands rather than as a made-up number.
QString importanceText(const QString& stored) {
    const std::optional<double> value = numbers::read(stored);
    if (!value)
        return stored;
    return plainNumber(*value - 5);
}

bool archived(const QString& status) {
    const std::optional<double> value = numbers::read(status);
    return value && *value == 112;
}

} // namespace

QString informationText(const ThreadRecord& r) {
    using F = ThreadRecord;
    const QStringList lines{
        archived(r[F::Status]) ? QStringLiteral("過去ログ") : QStringLiteral("現行ログ"),
        QStringLiteral("NO: ") + r[F::EntryNo] + QStringLiteral("  レス数: ") +
            r[F::ResponseCount] + QStringLiteral("  重要度：  ") + importanceText(r[F::Importance]),
        r[F::Server] + u'\\' + r[F::BoardFolder],
        r[F::BoardName],
        r[F::ThreadKey],
        QStringLiteral("メモ欄： ") + r[F::Memo],
        QStringLiteral("最終取得：  ") + r[F::LastFetched],
        QStringLiteral("最終書込：  ") + r[F::LastWritten],
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString resultToolTip(const QString& resultPath, const QString& itemText) {
    return resultPath + QStringLiteral("     ") + itemText;
}

QString selectionCountText(int checked) {
    return QStringLiteral("選択数") + QString::number(checked);
}

QString addressNotOpenedText(const QString& address) {
    return QStringLiteral("(´・ω・`) ブラウザを起動できませんですた。\r\n") + address;
}

} // namespace infotext
