#pragma once

// Real source and destination trees in a temporary folder, a main window that answers from a
// script, and file operations with injectable faults.

#include "transfer/destination.h"
#include "transfer/fileoperations.h"
#include "transfer/transferrun.h"

#include "logstore/resulttable.h"
#include "logstore/threadrecord.h"

#include "../common/scriptedprompts.h"
#include "../common/storefixture.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

// src/favorite.idx with src/log beside it, and an empty folder dst for the destination.
class Trees {
public:
    Trees() { QDir().mkpath(destFolder()); }
    // Below a folder of the test's choosing, on a file system of its own.
    explicit Trees(const QString& folder) : m_dir(folder + QStringLiteral("/trees-XXXXXX")) {
        QDir().mkpath(destFolder());
    }

    QString root() const { return m_dir.path(); }
    QString sourceFolder() const { return root() + QStringLiteral("/src"); }
    QString logRoot() const { return sourceFolder() + QStringLiteral("/log"); }
    QString destFolder() const { return root() + QStringLiteral("/dst"); }
    QString destLogRoot() const { return destFolder() + QStringLiteral("/log"); }
    QString listPath() const { return destFolder() + QStringLiteral("/list.idx"); }
    transfer::DestinationPaths destination() const { return transfer::destinationFor(listPath()); }

    QString source(const QString& relative) const { return logRoot() + u'/' + relative; }
    QString dest(const QString& relative) const { return destLogRoot() + u'/' + relative; }

    // Writes S/B/K.idx and S/B/K.dat below the source log tree and returns the thread's record.
    ThreadRecord addThread(const QString& server, const QString& board, const QString& key,
                           const QByteArray& log = QByteArray("name<>mail<>date<>body<>\r\n")) {
        const QByteArray line = StoreFixture::indexLine({{3, "title " + key.toUtf8()},
                                                         {4, server.toUtf8()},
                                                         {5, board.toUtf8()},
                                                         {6, key.toUtf8()}});
        StoreFixture::writeThread(logRoot(), server.toUtf8(), board.toUtf8(), key.toUtf8(), line,
                                  log);
        return record(server, board, key);
    }

    static ThreadRecord record(const QString& server, const QString& board, const QString& key) {
        ThreadRecord r = StoreFixture::record(server, board, key);
        r[ThreadRecord::Title] = QStringLiteral("title ") + key;
        return r;
    }

    // The result table a search makes of favorite lines holding these threads in this order:
    // the last line's thread comes first.
    static ResultTable resultsOf(const QList<ThreadRecord>& inListOrder) {
        ResultTable table;
        for (auto it = inListOrder.crbegin(); it != inListOrder.crend(); ++it)
            table.append(QString(), *it);
        return table;
    }

private:
    QTemporaryDir m_dir;
};

// Form1 as far as the run sees it: it hands the run the checked results and shows the outcome.
// Message boxes are logged as "kind|title|text" and answered from a script; a question the
// script does not answer is logged and answered No.
class ScriptedWindow {
public:
    QStringList boxes;
    QList<bool> answers;
    ScriptedPrompts prompts;

    QStringList listItems;
    std::vector<bool> checked;
    bool listEnabled = true;
    QString infoText = QStringLiteral("info before");
    QString label3 = QStringLiteral("エントリー3");
    QString label5 = QStringLiteral("選択数3");
    bool buttonsEnabled = true;

    ScriptedWindow() { prompts.answerUnscriptedWithEscape(); }

    // A result list after a search: one checked line per result.
    void showResults(const ResultTable& table) {
        listItems.clear();
        for (const ThreadRecord& r : table.resultRecords)
            listItems.append(r[ThreadRecord::Title]);
        checked.assign(static_cast<size_t>(listItems.size()), true);
    }
    void clearList() {
        listItems.clear();
        checked.clear();
    }
    void addListItem(const QString& text) {
        listItems.append(text);
        checked.push_back(false);
    }

    // A press of a transfer button, with run made on this window's prompts.
    transfer::RunOutcome transfer(transfer::TransferRun& run, transfer::TransferMode mode,
                                  const ResultTable& results, const QString& logRoot,
                                  const transfer::DestinationPaths& destination) {
        for (const bool yes : std::as_const(answers))
            prompts.setNextAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
        answers.clear();
        std::vector<ThreadRecord> records;
        const size_t count = std::min({static_cast<size_t>(results.resultCount()),
                                       results.resultRecords.size(), checked.size()});
        for (size_t i = 0; i < count; ++i) {
            if (checked[i])
                records.push_back(results.resultRecords[i]);
        }
        const transfer::RunOutcome outcome = run.run(mode, records, logRoot, destination);
        show(outcome);
        boxes.clear();
        for (const ScriptedPrompts::Message& m : std::as_const(prompts.messages)) {
            const bool question = m.buttons != MessageButtons::Ok;
            boxes.append((question ? QStringLiteral("yesno|") : QStringLiteral("ok|")) + m.title +
                         u'|' + m.text);
            if (question && !m.scripted)
                boxes.append(QStringLiteral("UNANSWERED"));
        }
        return outcome;
    }

private:
    void show(const transfer::RunOutcome& outcome) {
        if (outcome.transferButtonsEnabled)
            buttonsEnabled = *outcome.transferButtonsEnabled;
        if (outcome.listLines) {
            clearList();
            for (const QString& line : *outcome.listLines)
                addListItem(line);
        }
        if (outcome.listEnabled)
            listEnabled = *outcome.listEnabled;
        if (outcome.infoText)
            infoText = *outcome.infoText;
        if (outcome.countsEmptied) {
            label3.clear();
            label5.clear();
        }
        if (outcome.message)
            prompts.message(*outcome.message, MessageButtons::Ok, AppTitle);
    }
};

// The real file operations, with faults injected by operation and path ending. Every operation
// is logged as "name path" once it has run, and afterEach is called then.
class FaultyOps : public transfer::FileOperations {
public:
    enum Op {
        State,        // fileState cannot tell
        MakeFolder,   // makeFolder fails
        Copy,         // copyFile fails without writing
        SameFile,     // copyFile reports the target to be the source
        ShortCopy,    // copyFile writes all but the last byte and reports success
        Length,       // fileState gives no length
        NoAttributes, // fileState gives no attribute word
        Attributes33, // fileState gives the attribute word 33 (read-only and archive)
        Delete,       // deleteFile is refused
        List,         // listFolder cannot read the folder
        RemoveFolder, // removeFolder fails
        Open,         // openList fails
        Line,         // appendListLine fails to write
        Encode,       // appendListLine cannot encode
        Close,        // closeList fails
        Flush,        // flushCopies fails for a group holding a file or folder of this ending
        FlushList,    // flushList fails
    };
    struct Fault {
        Op op;
        QString pathEnd; // the path (or, for Line and Encode, the line) ends with this
    };

    QList<Fault> faults;
    // Free-space readings, one per call; the last one repeats. Nothing: a failed reading.
    QList<std::optional<qint64>> readings{Q_INT64_C(1) << 40};
    int readingsTaken = 0;
    QStringList readingPaths; // the path of every reading, in order
    QStringList trace;
    std::function<void()> afterEach;

    std::optional<transfer::FileState> fileState(const QString& path) override {
        std::optional<transfer::FileState> state;
        if (!hit(State, path))
            state = FileOperations::fileState(path);
        if (state && hit(Length, path))
            state->length.reset();
        if (state && hit(NoAttributes, path))
            state->attributes.reset();
        if (state && state->attributes && hit(Attributes33, path))
            state->attributes = transfer::attribute::ReadOnly | 32; // and archive
        return done("fileState", path, state);
    }
    bool makeFolder(const QString& path) override {
        return done("makeFolder", path, !hit(MakeFolder, path) && FileOperations::makeFolder(path));
    }
    platform::CopyOutcome copyFile(const QString& from, const QString& to) override {
        return done("copyFile", to, copy(from, to));
    }
    bool deleteFile(const QString& path) override {
        return done("deleteFile", path, !hit(Delete, path) && FileOperations::deleteFile(path));
    }
    std::optional<QStringList> listFolder(const QString& path, int atMost = -1) override {
        return done("listFolder", path,
                    hit(List, path) ? std::nullopt : FileOperations::listFolder(path, atMost));
    }
    bool removeFolder(const QString& path) override {
        return done("removeFolder", path,
                    !hit(RemoveFolder, path) && FileOperations::removeFolder(path));
    }
    // Logged as "flushCopies" with the files and folders, each after a space.
    bool flushCopies(const QStringList& files, const QStringList& folders) override {
        bool faulty = false;
        for (const QString& path : files + folders)
            faulty = faulty || hit(Flush, path);
        const bool flushed = !faulty && FileOperations::flushCopies(files, folders);
        return done("flushCopies", (files + folders).join(u' '), flushed);
    }
    bool openList(const QString& path) override {
        return done("openList", path, !hit(Open, path) && FileOperations::openList(path));
    }
    transfer::LineResult appendListLine(const QString& text) override {
        transfer::LineResult result = transfer::LineResult::NotWritten;
        if (hit(Encode, text))
            result = transfer::LineResult::NotEncodable;
        else if (!hit(Line, text))
            result = FileOperations::appendListLine(text);
        return done("appendListLine", text, result);
    }
    bool flushList() override {
        const bool flushed = FileOperations::flushList();
        return done("flushList", QString(), flushed && !hit(FlushList, QString()));
    }
    bool listIsAtItsPath() override {
        return done("listIsAtItsPath", QString(), FileOperations::listIsAtItsPath());
    }
    bool takeOverList(const QStringList& lines) override {
        return done("takeOverList", lines.join(u' '), FileOperations::takeOverList(lines));
    }
    bool closeList() override {
        const bool closed = FileOperations::closeList();
        return done("closeList", QString(), closed && !hit(Close, QString()));
    }
    std::optional<qint64> freeSpace(const QString& path) override {
        readingPaths.append(path);
        const int i = std::min(readingsTaken++, static_cast<int>(readings.size()) - 1);
        return done("freeSpace", path, readings[i]);
    }

private:
    bool hit(Op op, const QString& path) const {
        for (const Fault& f : faults) {
            if (f.op == op && path.endsWith(f.pathEnd))
                return true;
        }
        return false;
    }
    template <typename Result> Result done(const char* op, const QString& path, Result result) {
        trace.append(QString::fromLatin1(op) + u' ' + path);
        if (afterEach)
            afterEach();
        return result;
    }
    platform::CopyOutcome copy(const QString& from, const QString& to) {
        if (hit(Copy, to))
            return platform::CopyOutcome::Failed;
        if (hit(SameFile, to))
            return platform::CopyOutcome::SameFile;
        if (hit(ShortCopy, to)) {
            QByteArray content = readBytes(from);
            content.chop(1);
            StoreFixture::writeFile(to, content);
            return platform::CopyOutcome::Copied;
        }
        return FileOperations::copyFile(from, to);
    }
};
