#pragma once

// One transfer run over real trees, and what its outcomes look like in the main window.

#include "transferfixture.h"

#include "../common/transferexpected.h"

#include "platform/durablefile.h"
#include "transfer/transferrun.h"

#include <limits>

#include <QDirIterator>
#include <QtTest>

Q_DECLARE_METATYPE(transfer::TransferMode)
Q_DECLARE_METATYPE(FaultyOps::Op)
Q_DECLARE_METATYPE(transfer::RunEnd)

namespace runcheck {
using namespace transfer;

namespace expected = transferexpected;

inline QString yesNo(const QString& text, const QString& title = expected::app) {
    return QStringLiteral("yesno|") + title + u'|' + text;
}
inline QString ok(const QString& text) {
    return QStringLiteral("ok|") + expected::app + u'|' + text;
}
inline const QStringList moveQuestions{ok(expected::backup),
                                       yesNo(expected::confirm, expected::confirmTitle),
                                       yesNo(expected::removeEmptied)};

// One run over real trees.
struct Setup {
    Trees trees;
    ScriptedWindow window;
    FaultyOps ops;
    ResultTable results;

    void use(const QList<ThreadRecord>& inListOrder) {
        results = Trees::resultsOf(inListOrder);
        window.showResults(results);
    }
    int batchLimit = TransferRun::batchLimit;

    RunOutcome run(TransferMode mode, const DestinationPaths& destination) {
        TransferRun transfer(window.prompts, ops);
        // Groups by count only, so that a slow (sanitized) build groups as a fast one does.
        transfer.setBatchLimit(batchLimit, std::numeric_limits<qint64>::max());
        return window.transfer(transfer, mode, results, trees.logRoot(), destination);
    }
    RunOutcome run(TransferMode mode) { return run(mode, trees.destination()); }

    QByteArray list() const { return readBytes(trees.listPath()); }
    // Every file below the destination folder, relative to it.
    QStringList destFiles() const {
        QStringList files;
        QDirIterator it(trees.destFolder(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next().mid(trees.destFolder().size() + 1));
        files.sort();
        return files;
    }
};

// Empty when the run can tell that a list it holds open was deleted: the path is free at once
// (POSIX, and Windows, where no one can open a file pending deletion), or the open file says it
// is going; else why not.
inline QString deletionWhileOpenShows(const QString& folder) {
    const QString path = folder + QStringLiteral("/held.idx");
    QFile held;
    if (!platform::openForAppending(held, path) || !QFile::remove(path))
        return QStringLiteral("a file held open for appending cannot be deleted here");
    if (platform::identityOf(path) && !platform::isDeleted(held))
        return QStringLiteral("a file deleted while held open stays at its path until it is "
                              "closed, and says nothing of it, here (Wine)");
    return QString();
}

inline bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// The thread's files are in the destination with the source's bytes, or (moved) only there.
inline void checkTransferred(const Setup& s, const QString& base, const QByteArray& log,
                             bool moved) {
    const QString idx = base + QStringLiteral(".idx");
    const QString dat = base + QStringLiteral(".dat");
    QCOMPARE(readBytes(s.trees.dest(dat)), log);
    QVERIFY(readBytes(s.trees.dest(idx)).startsWith("0\t0\t0\ttitle "));
    QCOMPARE(exists(s.trees.source(idx)), !moved);
    QCOMPARE(exists(s.trees.source(dat)), !moved);
    if (!moved)
        QCOMPARE(readBytes(s.trees.source(dat)), log);
}

// A run that ended with every thread done.
inline void checkCompleted(const ScriptedWindow& w) {
    QCOMPARE(w.listItems, QStringList{expected::doneItem});
    QVERIFY(!w.listEnabled);
    QCOMPARE(w.infoText, expected::doneInfo);
    QCOMPARE(w.label3, QString());
    QCOMPARE(w.label5, QString());
    QVERIFY(!w.buttonsEnabled);
}

// A run that ended after the last thread with a failure on the way.
inline void checkErrorShown(const ScriptedWindow& w, int number) {
    QCOMPARE(w.infoText, QStringLiteral("ErrorNO:") + QString::number(number));
    QCOMPARE(w.listItems, QStringList());
    QVERIFY(w.listEnabled);
    QCOMPARE(w.label3, QStringLiteral("エントリー3"));
    QCOMPARE(w.label5, QStringLiteral("選択数3"));
    QVERIFY(!w.buttonsEnabled);
}

// A run that stopped before copying anything, at the read-only message.
inline void checkReadOnlyStop(const Setup& s) {
    QCOMPARE(s.window.infoText, expected::readOnlyStop);
    QCOMPARE(s.window.listItems, QStringList());
    QVERIFY(s.window.listEnabled);
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(!s.window.buttonsEnabled);
    QVERIFY(!exists(s.trees.destLogRoot() + QStringLiteral("/s")));
}

// A run that ended before it changed anything.
inline void checkUnchanged(const Setup& s, const QStringList& listBefore) {
    QCOMPARE(s.window.listItems, listBefore);
    QCOMPARE(s.window.infoText, QStringLiteral("info before"));
    QCOMPARE(s.window.label3, QStringLiteral("エントリー3"));
    QVERIFY(s.window.buttonsEnabled);
    QVERIFY(s.window.listEnabled);
    QVERIFY(!exists(s.trees.destLogRoot()));
}

} // namespace runcheck
