// A move run in a process of its own, for the tests that kill it. Arguments: the source log
// root, the destination list, the group size, then S/B/K of each thread in list order.
// STOWLET_TEST_KILL_AFTER=N makes it kill itself with SIGKILL once its Nth file operation has
// run; with STOWLET_TEST_CUT_POWER=FOLDER too, it first shuts down the ext4 file system that
// holds FOLDER without writing out its journal, as a power cut would. Without them the run goes
// to its end and prints every operation, then "error N".

#include "transferfixture.h"

#include "transfer/transferrun.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// What ext4 offers for this (EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_NOLOGFLUSH): everything
// not yet committed to its journal is gone, as after a power cut.
void cutPower(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    std::uint32_t flags = 2;
    if (fd < 0 || ::ioctl(fd, _IOR('X', 125, std::uint32_t), &flags) != 0) {
        std::fprintf(stderr, "cannot shut the file system down\n");
        std::_Exit(3);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    QList<ThreadRecord> threads;
    for (qsizetype i = 4; i < args.size(); ++i) {
        const QStringList parts = args[i].split(u'/');
        if (parts.size() != 3)
            return 2;
        threads.append(Trees::record(parts[0], parts[1], parts[2]));
    }
    const ResultTable results = Trees::resultsOf(threads);

    FaultyOps ops;
    const qsizetype killAfter = qEnvironmentVariableIntValue("STOWLET_TEST_KILL_AFTER");
    const QByteArray powerOf = qgetenv("STOWLET_TEST_CUT_POWER");
    if (killAfter > 0) {
        ops.afterEach = [&] {
            if (ops.trace.size() != killAfter)
                return;
            if (!powerOf.isEmpty())
                cutPower(powerOf);
            std::raise(SIGKILL);
        };
    }
    // Every result checked, every question answered Yes.
    ScriptedPrompts prompts;
    transfer::TransferRun run(prompts, ops);
    run.setBatchLimit(args[3].toInt(), std::numeric_limits<qint64>::max());
    const transfer::RunOutcome outcome =
        run.run(transfer::TransferMode::Move, results.resultRecords, args[1],
                transfer::destinationFor(args[2]));
    for (const QString& step : std::as_const(ops.trace))
        std::printf("%s\n", step.toUtf8().constData());
    std::printf("error %d\n", outcome.errorMemory);
    return outcome.end == transfer::RunEnd::Finished ? 0 : 1;
}
