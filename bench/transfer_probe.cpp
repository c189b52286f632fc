// A copy or move run in a process of its own, timed from outside as a user waits for it.
// Arguments: copy|move, the source favorite list, the destination list. Every question is
// answered Yes, so a move removes the folders it empties. Exits 0 when the run ended without
// a failure.

#include "yesprompts.h"

#include "logstore/favoritelist.h"
#include "transfer/destination.h"
#include "transfer/fileoperations.h"
#include "transfer/transferrun.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const favoritelist::Read list = favoritelist::read(args[2]);
    if (!list.lines)
        return 2;
    // The favorite list names each thread as server\board\key.idx; the search would list the
    // last line first.
    std::vector<ThreadRecord> records;
    for (auto it = list.lines->crbegin(); it != list.lines->crend(); ++it) {
        const QStringList parts = it->chopped(4).split(u'\\');
        if (parts.size() != 3)
            return 2;
        ThreadRecord record;
        record.set(ThreadRecord::Server, parts[0]);
        record.set(ThreadRecord::BoardFolder, parts[1]);
        record.set(ThreadRecord::ThreadKey, parts[2]);
        records.push_back(std::move(record));
    }
    stowletbench::YesPrompts prompts;
    transfer::FileOperations files;
    const transfer::TransferMode mode =
        args[1] == u"move" ? transfer::TransferMode::Move : transfer::TransferMode::Copy;
    const QString logRoot = QFileInfo(args[2]).absolutePath() + QStringLiteral("/log");
    const transfer::RunOutcome outcome =
        transfer::TransferRun(prompts, files)
            .run(mode, records, logRoot, transfer::destinationFor(args[3]));
    return outcome.end == transfer::RunEnd::Finished && outcome.errorMemory == 0 ? 0 : 1;
}
