#include "filecopy.h"

#include "platform/durablefile.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/sendfile.h>
#endif
#endif

namespace transfer {
namespace fs = std::filesystem;

namespace {

const QString temporaryPrefix = QStringLiteral(".stowlet-");
const QString temporarySuffix = QStringLiteral(".part");

QString temporaryName() {
    return temporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 36) +
           temporarySuffix;
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringLiteral(".") : path.left(slash == 0 ? 1 : slash);
}

} // namespace

bool isTemporaryName(const QString& name) {
    if (!name.startsWith(temporaryPrefix) || !name.endsWith(temporarySuffix))
        return false;
    const QStringView digits = QStringView(name).sliced(
        temporaryPrefix.size(), name.size() - temporaryPrefix.size() - temporarySuffix.size());
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
}

#ifdef Q_OS_WIN

namespace {

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdWString());
}

bool syncFile(const fs::path& path) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return ok;
}

} // namespace

CopyResult copyReplacing(const QString& from, const QString& to, bool durable) {
    const fs::path source = fsPath(from);
    const fs::path target = fsPath(to);
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        return CopyResult::Failed;
    const fs::file_status targetStatus = fs::status(target, ec);
    if (targetStatus.type() != fs::file_type::not_found) {
        if (ec)
            return CopyResult::Failed;
        // By identity (the file index), not by spelling.
        const bool same = fs::equivalent(source, target, ec);
        if (ec)
            return CopyResult::Failed;
        if (same)
            return CopyResult::SameFile;
        if (targetStatus.type() != fs::file_type::regular)
            return CopyResult::Failed;
    }
    const fs::path temporary = fsPath(folderOf(to) + u'/' + temporaryName());
    // CopyFile keeps the modification time and the attributes.
    if (!CopyFileW(source.c_str(), temporary.c_str(), TRUE))
        return CopyResult::Failed;
    // The rename is written through either way: a move counts the copy as safe once its content
    // is flushed, and by then its name must be on the disk too.
    if ((durable && !syncFile(temporary)) ||
        !platform::replaceFile(QString::fromStdWString(temporary.wstring()), to)) {
        fs::remove(temporary, ec);
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

#else

namespace {

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool copyContent(int in, int out, off_t length) {
    off_t done = 0;
#ifdef Q_OS_LINUX
    // The kernel moves the bytes; fall back to plain reads where it cannot.
    while (done < length) {
        const ssize_t sent = ::sendfile(out, in, nullptr, static_cast<size_t>(length - done));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break;
        done += sent;
    }
    // A file that grew meanwhile is copied as long as it was; the run compares the lengths
    // before it deletes anything.
    if (done == length)
        return true;
#endif
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t written = 0; written < got;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(got - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
}

} // namespace

CopyResult copyReplacing(const QString& from, const QString& to, bool durable) {
    const QByteArray target = QFile::encodeName(to);
    const Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat source;
    if (in.fd < 0 || ::fstat(in.fd, &source) != 0 || !S_ISREG(source.st_mode))
        return CopyResult::Failed;
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0) {
        // By identity, not by spelling: another form of the path, a link or a hard link to
        // the source is still the source.
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            return CopyResult::SameFile;
        if (!S_ISREG(existing.st_mode))
            return CopyResult::Failed;
    } else if (errno != ENOENT) {
        return CopyResult::Failed;
    }

    const QString folder = folderOf(to);
    QByteArray temporary;
    int outFd = -1;
    for (int attempt = 0; attempt < 100 && outFd < 0; ++attempt) {
        temporary = QFile::encodeName(folder + u'/' + temporaryName());
        outFd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (outFd < 0 && errno != EEXIST)
            return CopyResult::Failed;
    }
    if (outFd < 0)
        return CopyResult::Failed;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    bool ok = copyContent(in.fd, outFd, source.st_size) && ::futimens(outFd, times) == 0 &&
              (!durable || ::fsync(outFd) == 0);
    ok = ::close(outFd) == 0 && ok; // a failed close can mean a failed write
    if (!ok || !platform::replaceFile(QFile::decodeName(temporary), to)) {
        ::unlink(temporary.constData());
        return CopyResult::Failed;
    }
    if (durable && !platform::flushFolder(folder))
        return CopyResult::Failed;
    return CopyResult::Copied;
}

#endif

} // namespace transfer
