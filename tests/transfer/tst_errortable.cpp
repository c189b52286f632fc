// The error numbers a Windows user reads about in the zip's 読んでね.txt are those of the run.

#include "transfer/transfererrors.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestErrorTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readmeListsEveryNumberOnce();
};

void TestErrorTable::readmeListsEveryNumberOnce() {
    QFile file(QString::fromUtf8(STOWLET_WINDOWS_README));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    // Notepad of older Windows reads UTF-8 only with its byte order mark.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count("\r\n"), bytes.count("\n")); // CR LF throughout
    const QString text = QString::fromUtf8(bytes);
    QList<int> listed;
    const QRegularExpression row(QStringLiteral("^ *(\\d+)  \\S"),
                                 QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(text); it.hasNext();)
        listed.append(it.next().captured(1).toInt());
    QList<int> numbers;
    for (const transfer::TransferErrorInfo& info : transfer::transferErrors)
        numbers.append(transfer::errorNumber(info.error));
    QCOMPARE(listed, numbers);
}

QTEST_GUILESS_MAIN(TestErrorTable)
#include "tst_errortable.moc"
