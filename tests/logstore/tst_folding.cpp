/*
 * Checks how folding::fold brings text that differs in letter case or character width to one form,
 * and which differences it must keep. QtTest runs fold once for each row of fold_data and fetches
 * the columns by name, so the names in addColumn and QFETCH must match. keepsKanaTypesApart
 * compares folded results with each other.
 */
#include "logstore/folding.h"

#include <QtTest>

class TestFolding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fold_data();
    void fold();
    void keepsKanaTypesApart();
};

void TestFolding::fold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::newRow("lower ascii") << QStringLiteral("abc") << QStringLiteral("ＡＢＣ");
    QTest::newRow("full-width lower") << QStringLiteral("ａｂｃ") << QStringLiteral("ＡＢＣ");
    QTest::newRow("digits symbols space")
        << QStringLiteral("1 !~\\") << QStringLiteral("１　！～＼");
    // Half-width kana carry the voiced mark as a character of its own, so the six characters here
    // must fold to the four of ガンダム.
    QTest::newRow("voiced kana combine") << QStringLiteral("ｶﾞﾝﾀﾞﾑ") << QStringLiteral("ガンダム");
    QTest::newRow("semi-voiced") << QStringLiteral("ﾊﾟ") << QStringLiteral("パ");
    QTest::newRow("vu") << QStringLiteral("ｳﾞ") << QStringLiteral("ヴ");
    // A sound mark that cannot combine stays a spacing mark.
    QTest::newRow("lone voiced mark") << QStringLiteral("ﾞ") << QStringLiteral("゛");
    QTest::newRow("lone semi-voiced mark") << QStringLiteral("ﾟ") << QStringLiteral("゜");
    QTest::newRow("mark after a") << QStringLiteral("ｱﾞ") << QStringLiteral("ア゛");
    QTest::newRow("half-width punctuation") << QStringLiteral("｡｢｣") << QStringLiteral("。「」");
    QTest::newRow("kanji unchanged") << QStringLiteral("既婚") << QStringLiteral("既婚");
    // The store's decoder gives U+FF5E for the wave, so a wave dash typed as U+301C has to move
    // there to compare equal.
    QTest::newRow("wave dash") << QStringLiteral("〜") << QStringLiteral("～");
    QTest::newRow("double bar") << QStringLiteral("‖") << QStringLiteral("∥");
    QTest::newRow("minus sign") << QStringLiteral("−") << QStringLiteral("－");
    QTest::newRow("em dash") << QStringLiteral("—") << QStringLiteral("―");
    QTest::newRow("won sign") << QStringLiteral("₩") << QStringLiteral("￦");
    QTest::newRow("ascii controls stay")
        << QString::fromUtf16(u"a\tb\x7f") << QString::fromUtf16(u"Ａ\tＢ\x7f");
    QTest::newRow("latin and greek letters") << QStringLiteral("éω") << QStringLiteral("ÉΩ");
    QTest::newRow("empty") << QString() << QString();
}

void TestFolding::fold() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(folding::fold(text), folded);
}

// Hiragana が must not meet katakana ガ, while half-width ｶﾞ must: width folds, the syllabary does
// not.
void TestFolding::keepsKanaTypesApart() {
    QVERIFY(folding::fold(QStringLiteral("が")) != folding::fold(QStringLiteral("ガ")));
    QCOMPARE(folding::fold(QStringLiteral("ｶﾞ")), folding::fold(QStringLiteral("ガ")));
}

QTEST_GUILESS_MAIN(TestFolding)
#include "tst_folding.moc"
