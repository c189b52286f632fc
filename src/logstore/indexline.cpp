#include "indexline.h"

#include "fastdecode.h"
#include "storepaths.h"

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace indexline {

namespace {

bool isHiddenName(QStringView path) {
    return path.sliced(path.lastIndexOf(u'/') + 1).startsWith(u'.');
}

// The first line of the file at path into line (which keeps its memory); false as
// readFirstLineBytes gives nothing.
#ifdef Q_OS_WIN
bool readFirstLine(const QString& path, QByteArray& line) {
    if (!QFileInfo(path).isFile() || QFileInfo(path).isHidden())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    line.resize(0);
    const auto readSome = [&file](char* into, qsizetype count, qsizetype) {
        return file.read(into, count);
    };
#else
bool readFirstLine(const char* path, QByteArray& line) {
    // Thousands of index files are read per search, with plain system calls.
    // O_NONBLOCK: a FIFO planted under an index name must not hang the search.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // An index file is nearly always far smaller than this, and one pread at its start reads
    // it whole. pread fails on FIFOs, sockets and terminals, and a device that reads endlessly
    // fills the block; a regular file gives less only when it has ended, so a short block that
    // holds a CR needs no fstat to tell that the file is regular.
    constexpr qsizetype firstBlock = 64 * 1024;
    line.resize(firstBlock);
    const ssize_t first = ::pread(fd, line.data(), static_cast<size_t>(firstBlock), 0);
    if (first < 0)
        return false;
    line.resize(static_cast<qsizetype>(first));
    if (first < firstBlock) {
        const auto* cr = static_cast<const char*>(
            std::memchr(line.constData(), '\r', static_cast<size_t>(first)));
        if (cr) {
            line.resize(cr - line.constData());
            return true;
        }
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const qint64 size = static_cast<qint64>(st.st_size);
    const auto readSome = [fd](char* into, qsizetype count, qsizetype at) {
        return static_cast<qint64>(::pread(fd, into, static_cast<size_t>(count), at));
    };
#endif
    // Whatever the file's size says, one read takes at most this much at a time, so that a
    // huge file without a CR is read in steps.
    constexpr qsizetype maxBlock = 256 * 1024;
    qsizetype block = std::clamp<qsizetype>(size + 1 - line.size(), 2048, maxBlock);
    for (;;) {
        const qsizetype before = line.size();
        line.resize(before + block);
        const qint64 got = readSome(line.data() + before, block, before);
        if (got < 0)
            return false;
        line.resize(before + static_cast<qsizetype>(got));
        if (got == 0)
            break;
        const auto* cr = static_cast<const char*>(
            std::memchr(line.constData() + before, '\r', static_cast<size_t>(got)));
        if (cr) {
            line.resize(cr - line.constData());
            return true;
        }
        block = std::min(block * 2, maxBlock);
    }
    return !line.isEmpty();
}

} // namespace

std::optional<QByteArray> readFirstLineBytes(const QString& path) {
    if (isHiddenName(path))
        return std::nullopt;
    QByteArray line;
#ifdef Q_OS_WIN
    if (!readFirstLine(path, line))
#else
    if (!readFirstLine(QFile::encodeName(path).constData(), line))
#endif
        return std::nullopt;
    return line;
}

#ifdef Q_OS_WIN
TreeReader::TreeReader(const QString& logRoot) : m_logRoot(logRoot) {}

std::optional<QByteArrayView> TreeReader::firstLineOf(const QString& favoriteLine) {
    const std::optional<QString> path = storepaths::indexPathOfLine(m_logRoot, favoriteLine);
    if (!path || isHiddenName(*path) || !readFirstLine(*path, m_line))
        return std::nullopt;
    return QByteArrayView(m_line);
}
#else
TreeReader::TreeReader(const QString& logRoot) : m_root(storepaths::nativeRootOf(logRoot)) {}

std::optional<QByteArrayView> TreeReader::firstLineOf(const QString& favoriteLine) {
    if (!storepaths::nativeIndexPathOfLine(m_root, favoriteLine, m_path))
        return std::nullopt;
    // The file-name encoding keeps '/' and '.' as they are, so the name is hidden here as in
    // the QString path.
    const qsizetype slash = m_path.lastIndexOf('/');
    if (m_path.size() > slash + 1 && m_path[slash + 1] == '.')
        return std::nullopt;
    if (!readFirstLine(m_path.constData(), m_line))
        return std::nullopt;
    return QByteArrayView(m_line);
}
#endif

LazyFields::LazyFields(QByteArrayView line, int entryNo) : m_line(line), m_entryNo(entryNo) {}

LazyFields::LazyFields(QByteArrayView line, QString entryNoText)
    : m_line(line), m_entryNoText(std::move(entryNoText)), m_entryNoMade(true) {}

void LazyFields::cutUpTo(int f) {
    const char* data = m_line.data();
    const qsizetype size = m_line.size();
    for (; m_cut <= f && m_next >= 0; ++m_cut) {
        const auto* tab = static_cast<const char*>(
            size > m_next ? std::memchr(data + m_next, '\t', static_cast<size_t>(size - m_next))
                          : nullptr);
        auto& raw = m_raw[static_cast<size_t>(m_cut)];
        if (!tab) {
            raw = m_line.sliced(m_next);
            m_next = -1;
        } else {
            raw = m_line.sliced(m_next, tab - data - m_next);
            m_next = tab - data + 1;
        }
    }
}

const QString& LazyFields::entryNoText() {
    if (!m_entryNoMade) {
        m_entryNoText = QString::number(m_entryNo);
        m_entryNoMade = true;
    }
    return m_entryNoText;
}

QStringView LazyFields::operator[](int f) {
    if (f == ThreadRecord::EntryNo)
        return entryNoText();
    if (f < 0 || f >= ThreadRecord::LineFieldCount)
        return {};
    const auto i = static_cast<size_t>(f);
    if (!m_done[i]) {
        cutUpTo(f);
        m_decoded[i] = fastdecode::decode(m_raw[i]);
        m_done[i] = true;
    }
    return m_decoded[i];
}

ThreadRecord LazyFields::record() {
    cutUpTo(ThreadRecord::LineFieldCount - 1);
    ThreadRecord::Spans spans{};
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (!m_raw[f].isNull())
            spans[f] = {m_raw[f].data() - m_line.data(), m_raw[f].size()};
    }
    // An exact copy: the read buffer may be much larger than the line.
    ThreadRecord record(m_line.toByteArray(), spans, entryNoText());
    for (size_t f = 0; f < m_raw.size(); ++f) {
        if (m_done[f])
            record.set(static_cast<int>(f), m_decoded[f]);
    }
    return record;
}

} // namespace indexline
