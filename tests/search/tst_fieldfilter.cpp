#include "search/fieldfilter.h"

#include "logstore/storetext.h"
#include "logstore/textpattern.h"

#include <QRandomGenerator>
#include <QtTest>

class TestFieldFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void neverRefusesAMatch();
};

// Over generated fields: a field the filter refuses is one the pattern does not match, for
// patterns with literals (cut from the field's own text, so that many match) and with class
// runs only.
void TestFieldFilter::neverRefusesAMatch() {
    const QList<QByteArray> pieces = {
        "1",        "23",       "\x82\x4f", "\x82\x58", "a",        "Z",        "\x82\x81",
        "\x82\x60", "\xb6",     "\xde",     "\xca",     "\xdf",     "\x83\x4b", "\x83\x41",
        "\x82\xa0", "\x94\x4c", "\x8c\xa2", "\x81\x60", "\x81\x40", " ",        "-",
        "\x81\x7c", "\x85\x40", "\x81",     "\xfd",     "<b>",      "&gt;",     ","};
    const QStringList shapes = {QStringLiteral("@1"),       QStringLiteral("@1|@2"),
                                QStringLiteral("@1\\d+"),   QStringLiteral("(@1|@2)?\\d{3}"),
                                QStringLiteral("[a-z]{3}"), QStringLiteral("[ア-ン]{2}@1?"),
                                QStringLiteral("\\d{4}"),   QStringLiteral("^@1.*@2")};
    QRandomGenerator rng(20261228);
    int matches = 0;
    int refused = 0;
    for (int round = 0; round < 6000; ++round) {
        QByteArray field;
        for (int n = rng.bounded(rng.bounded(8) == 0 ? 120 : 12); n > 0; --n)
            field += pieces[rng.bounded(pieces.size())];
        const QString text = storetext::decode(field);
        QString words[2];
        for (QString& word : words) {
            word = text.isEmpty() ? QStringLiteral("x")
                                  : text.mid(rng.bounded(text.size()), 1 + rng.bounded(4));
            word = QRegularExpression::escape(word);
        }
        // No piece decodes to an @, so the words cannot hold the marks.
        const QString pattern = QString(shapes[rng.bounded(shapes.size())])
                                    .replace(QStringLiteral("@1"), words[0])
                                    .replace(QStringLiteral("@2"), words[1]);
        const textpattern::Pattern p(pattern, textpattern::FieldMatchLimit);
        if (!p.isValid())
            continue;
        const bool match = p.search(text) == textpattern::Answer::Match;
        const bool may = fieldfilter::Filter(p).mayMatch(field);
        if (match && !may)
            qWarning() << pattern << field.toHex(' ');
        QVERIFY(!match || may);
        matches += match;
        refused += !may;
    }
    // Both sides must be common for the comparison to mean much.
    QVERIFY2(matches > 1000 && refused > 1000,
             qPrintable(QString::number(matches) + u' ' + QString::number(refused)));
}

QTEST_GUILESS_MAIN(TestFieldFilter)
#include "tst_fieldfilter.moc"
