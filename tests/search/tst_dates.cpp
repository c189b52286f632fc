// Dates as the conditions take them: entered by the user, and as index files hold them.

#include "search/dates.h"

#include <QtTest>

class TestDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enteredDates_data();
    void enteredDates();
};

void TestDates::enteredDates_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("slashes") << QStringLiteral("2002/01/01") << true;
    QTest::newRow("dashes") << QStringLiteral("2002-01-01") << true;
    // Eight characters instead of ten. The looser dates::read takes this same text, as the test
    // below checks, so the length rule belongs to readEntered.
    QTest::newRow("short form is valid but too short") << QStringLiteral("2002/1/1") << false;
    // Right in form, but the calendar must be checked too; the leap day in the next row shows that
    // February 29 passes in 2004.
    QTest::newRow("no such day") << QStringLiteral("2002/02/30") << false;
    QTest::newRow("leap day") << QStringLiteral("2004/02/29") << true;
    QTest::newRow("month 13") << QStringLiteral("2002/13/01") << false;
    QTest::newRow("text") << QStringLiteral("abcdefghij") << false;
    // Either separator is accepted, but both must be the same.
    QTest::newRow("mixed separators") << QStringLiteral("2002/01-01") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDates::enteredDates() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(dates::readEntered(text).has_value(), valid);
    QVERIFY(dates::read(QStringLiteral("2002/1/1")));
    // Today's text has the full ten characters that readEntered asks for.
    QCOMPARE(dates::todayText().size(), 10);
}

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
