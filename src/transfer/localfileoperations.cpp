#include "localfileoperations.h"

#include "filecopy.h"
#include "freespace.h"
#include "logstore/storetext.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace transfer {
namespace fs = std::filesystem;

namespace {

fs::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    const QByteArray native = QFile::encodeName(path);
    return fs::path(std::string(native.constData(), static_cast<size_t>(native.size())));
#endif
}

bool hasHiddenName(const QString& path) {
    return QStringView(path).sliced(path.lastIndexOf(u'/') + 1).startsWith(u'.');
}

#ifdef Q_OS_WIN
std::optional<DWORD> windowsAttributes(const QString& path) {
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD word = GetFileAttributesW(native.c_str());
    if (word == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return word;
}
#endif

enum class Kind { Missing, NormalFile, Folder, Other };

// What a directory listing of normal files and folders would show of a path.
std::optional<Kind> kindOf(const QString& path) {
    if (path.isEmpty())
        return Kind::Missing;
    Kind kind = Kind::Other;
#ifdef Q_OS_WIN
    std::error_code ec;
    const fs::file_status status = fs::status(fsPath(path), ec);
    switch (status.type()) {
    case fs::file_type::not_found:
        return Kind::Missing;
    case fs::file_type::none:
    case fs::file_type::unknown:
        return std::nullopt;
    case fs::file_type::regular:
        kind = Kind::NormalFile;
        break;
    case fs::file_type::directory:
        kind = Kind::Folder;
        break;
    default:
        return Kind::Other;
    }
    if (hasHiddenName(path))
        return Kind::Other;
    const std::optional<DWORD> word = windowsAttributes(path);
    if (!word)
        return std::nullopt;
    if (*word & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))
        return Kind::Other;
#else
    // One stat; the run asks this several times per thread.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::optional<Kind>(Kind::Missing)
                                                   : std::nullopt;
    if (S_ISREG(st.st_mode))
        kind = Kind::NormalFile;
    else if (S_ISDIR(st.st_mode))
        kind = Kind::Folder;
    else
        return Kind::Other;
    if (hasHiddenName(path))
        return Kind::Other;
#endif
    return kind;
}

// Whether a non-empty file ends with CR LF or a lone CR; false when that cannot be read, so
// that a line end is written rather than two lines merged.
bool endsWithLineEnd(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(size >= 2 ? size - 2 : 0))
        return false;
    const QByteArray tail = file.read(2);
    if (tail.isEmpty())
        return false;
    return tail.endsWith('\r') || tail == QByteArrayLiteral("\r\n");
}

} // namespace

LocalFileOperations::~LocalFileOperations() = default;

std::optional<bool> LocalFileOperations::fileExists(const QString& path) {
    const std::optional<Kind> kind = kindOf(path);
    if (!kind)
        return std::nullopt;
    return *kind == Kind::NormalFile;
}

std::optional<bool> LocalFileOperations::entryExists(const QString& path) {
    const std::optional<Kind> kind = kindOf(path);
    if (!kind)
        return std::nullopt;
    return *kind == Kind::NormalFile || *kind == Kind::Folder;
}

bool LocalFileOperations::makeFolder(const QString& path) {
    std::error_code ec;
    const fs::path folder = fsPath(path);
    if (fs::create_directory(folder, ec))
        return true;
    if (ec)
        return false;
    // It was there already (a hidden folder is not seen by the tests): usable all the same.
    return fs::is_directory(folder, ec);
}

CopyResult LocalFileOperations::copyFile(const QString& from, const QString& to, bool durable) {
    return copyReplacing(from, to, durable);
}

std::optional<qint64> LocalFileOperations::fileLength(const QString& path) {
#ifdef Q_OS_WIN
    std::error_code ec;
    const fs::path file = fsPath(path);
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return std::nullopt;
    return static_cast<qint64>(size);
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<qint64>(st.st_size);
#endif
}

std::optional<int> LocalFileOperations::attributes(const QString& path) {
#ifdef Q_OS_WIN
    const std::optional<DWORD> word = windowsAttributes(path);
    if (!word)
        return std::nullopt;
    return static_cast<int>(*word & (attribute::ReadOnly | attribute::Hidden | attribute::System |
                                     attribute::Directory | attribute::Archive));
#else
    std::error_code ec;
    const fs::file_status status = fs::status(fsPath(path), ec);
    if (ec)
        return std::nullopt;
    int word = 0;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
        word |= attribute::ReadOnly;
    if (hasHiddenName(path))
        word |= attribute::Hidden;
    if (status.type() == fs::file_type::directory)
        word |= attribute::Directory;
    return word;
#endif
}

bool LocalFileOperations::deleteFile(const QString& path) {
    std::error_code ec;
    const fs::path file = fsPath(path);
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || status.type() == fs::file_type::directory)
        return false;
    return fs::remove(file, ec) && !ec;
}

std::optional<QStringList> LocalFileOperations::listFolder(const QString& path) {
    std::error_code ec;
    fs::directory_iterator it(fsPath(path), ec);
    if (ec)
        return std::nullopt;
    QStringList names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return std::nullopt;
#ifdef Q_OS_WIN
        names.append(QString::fromStdWString(it->path().filename().wstring()));
#else
        names.append(QFile::decodeName(QByteArray::fromStdString(it->path().filename().string())));
#endif
    }
    if (ec)
        return std::nullopt;
    return names;
}

bool LocalFileOperations::removeFolder(const QString& path) {
    // rmdir removes nothing but an empty folder, whatever happened since it was listed.
    return !path.isEmpty() && QDir().rmdir(path);
}

void LocalFileOperations::startFlush(const QString& path) {
    platform::startFlush(path);
}

bool LocalFileOperations::flushFile(const QString& path) {
    return platform::flushFile(path);
}

bool LocalFileOperations::flushFolder(const QString& path) {
    return platform::flushFolder(path);
}

bool LocalFileOperations::openList(const QString& path) {
    closeList();
    m_lineEndPending = false;
    const bool existed = QFileInfo::exists(path);
    auto file = std::make_unique<QFile>(path);
    // Unbuffered, so that a failed line cannot be written later from a buffer.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 size = file->size();
    m_lineEndPending = size > 0 && !endsWithLineEnd(path, size);
    m_listIdentity = platform::identityOf(*file);
    m_listNameFlushed = existed;
    m_list = std::move(file);
    return true;
}

bool LocalFileOperations::flushList() {
    if (!m_list || !platform::flushFile(*m_list))
        return false;
    if (!m_listNameFlushed)
        m_listNameFlushed = platform::flushFolder(QFileInfo(m_list->fileName()).absolutePath());
    return m_listNameFlushed;
}

bool LocalFileOperations::listIsAtItsPath() {
    if (!m_list || !m_listIdentity)
        return false;
    const std::optional<platform::FileIdentity> atPath = platform::identityOf(m_list->fileName());
    return atPath && *atPath == *m_listIdentity;
}

LineResult LocalFileOperations::appendListLine(const QString& text) {
    if (!m_list)
        return LineResult::NotWritten;
    const std::optional<QByteArray> encoded = storetext::encode(text);
    if (!encoded)
        return LineResult::NotEncodable;
    QByteArray bytes;
    if (m_lineEndPending)
        bytes += "\r\n";
    bytes += *encoded;
    bytes += "\r\n";
    const qint64 before = m_list->size();
    if (m_list->write(bytes) != bytes.size()) {
        m_list->resize(before);
        m_list->unsetError();
        return LineResult::NotWritten;
    }
    m_lineEndPending = false;
    return LineResult::Written;
}

bool LocalFileOperations::closeList() {
    if (!m_list)
        return true;
    m_list->close();
    const bool closed = m_list->error() == QFileDevice::NoError;
    m_list.reset();
    m_listIdentity.reset();
    return closed;
}

std::optional<qint64> LocalFileOperations::freeSpace(const QString& path) {
    return availableBytes(path);
}

} // namespace transfer
