#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

// What the tests do to a file system beyond plain files, on each system. Each maker returns
// an empty text when it did its work, else why it cannot here, for the test's skip message.
namespace testsystem {

// "posix" or "windows": the system the tests run on.
QString name();

// Milliseconds of the system's monotonic clock, which every process reads alike.
inline qint64 monotonicMs() {
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// The file system's own free-space reading for the current user, or nothing.
std::optional<qint64> systemFreeBytes(const QString& path);

QString makeSymlink(const QString& target, const QString& link);
QString makeHardLink(const QString& existing, const QString& link);
QString makeFifo(const QString& path);
// A name that opens a device endlessly full of zero bytes.
QString makeDeviceAlias(const QString& link);

// How another program puts a new file in place of an existing one, the system's own way:
// rename over it on POSIX, ReplaceFileW on Windows. Empty when done, else why not.
QString replaceFile(const QString& replacement, const QString& target);

// Sets or clears read-only: the attribute on Windows, the owner's write bit on POSIX.
bool setReadOnly(const QString& path, bool on);
// Sets the attribute word as it stands (Windows only; false elsewhere). Empty when the
// system then reports that very word, else why not (Wine keeps the archive bit on files).
QString setAttributeWord(const QString& path, int word);

// A file held open without sharing until the holder is gone; nothing where the system has
// no such locks (POSIX), with the reason in *why.
struct Holder {
    virtual ~Holder() = default;
};
std::unique_ptr<Holder> holdWithoutSharing(const QString& path, QString* why);
// A FIFO that already holds bytes, its writer kept open until the holder is gone; nothing
// where the system has no FIFOs, with the reason in *why.
std::unique_ptr<Holder> makeFedFifo(const QString& path, const QByteArray& bytes, QString* why);

// Lets this process open only spare more files than it holds open now, until the holder is
// gone; nothing where the system sets no such limit (Windows), with the reason in *why.
std::unique_ptr<Holder> limitOpenFiles(int spare, QString* why);

// Another spelling of an existing folder that reaches the same folder: its short (8.3) name
// on Windows; empty when there is none, with the reason in *why.
QString shortName(const QString& folder, QString* why);

// A drive letter ("S:") mapped to a folder, as subst does, until the mapping is gone; nothing
// where there are no drives, with the reason in *why.
struct DriveMapping {
    virtual ~DriveMapping() = default;
    QString drive;
};
std::unique_ptr<DriveMapping> mapDrive(const QString& folder, QString* why);

} // namespace testsystem

// Skips a case when the system cannot make what it needs; on POSIX every maker works, so
// there a reason is a failure.
#define TESTSYSTEM_MADE_OR_SKIP(reason)                                                            \
    do {                                                                                           \
        const QString& why_ = (reason);                                                            \
        if (!why_.isEmpty()) {                                                                     \
            if (testsystem::name() == u"posix")                                                    \
                QFAIL(qPrintable(why_));                                                           \
            QSKIP(qPrintable(why_));                                                               \
        }                                                                                          \
    } while (false)
