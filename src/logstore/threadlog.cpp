#include "threadlog.h"

#include "fastdecode.h"
#include "storepaths.h"

#include <QFile>

#include <algorithm>

namespace {

// Hands out the lines of a file one by one as views into one buffer, reading the file in
// blocks only as far as the lines asked for reach. CR LF and a lone CR end a line; a lone LF
// does not. A line longer than maxLine bytes gives its first maxLine bytes.
class LineReader {
public:
    LineReader(QFile& file, qsizetype maxLine) : m_file(file), m_maxLine(maxLine) {}

    // The next line, valid until the next call; false at the end of the file or on a read
    // error (see failed()).
    bool next(QByteArrayView& line) {
        if (m_afterCr) {
            if (m_pos == m_buffer.size() && !fill())
                return false;
            if (m_pos < m_buffer.size() && m_buffer[m_pos] == '\n')
                ++m_pos;
            m_afterCr = false;
        }
        qsizetype scanned = 0; // bytes of this line known to hold no CR
        for (;;) {
            const qsizetype cr = m_buffer.indexOf('\r', m_pos + scanned);
            if (cr >= 0) {
                line = QByteArrayView(m_buffer).sliced(m_pos, std::min(cr - m_pos, m_maxLine));
                m_pos = cr + 1;
                m_afterCr = true;
                return true;
            }
            if (m_buffer.size() - m_pos > m_maxLine) {
                // Past the cut: only the line's end is looked for from here on.
                m_buffer.truncate(m_pos + m_maxLine);
                m_cut = true;
            }
            scanned = m_buffer.size() - m_pos;
            if (!fill()) {
                if (m_failed || m_pos == m_buffer.size())
                    return false;
                line = QByteArrayView(m_buffer).sliced(m_pos);
                line = line.first(std::min(line.size(), m_maxLine));
                m_pos = m_buffer.size();
                return true;
            }
        }
    }

    bool failed() const { return m_failed; }

private:
    // Moves the unread part to the front and appends the next block; false when nothing more
    // came. Blocks grow, so that a short read of the start costs little and a long one few
    // calls.
    bool fill() {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        for (;;) {
            const qsizetype before = m_buffer.size();
            m_buffer.resize(before + m_block);
            const qint64 got = m_file.read(m_buffer.data() + before, m_block);
            m_buffer.truncate(before + std::max<qint64>(got, 0));
            m_block = std::min<qsizetype>(m_block * 2, 1024 * 1024);
            if (got < 0) {
                m_failed = true;
                return false;
            }
            if (got == 0)
                return false;
            if (!m_cut)
                return true;
            // The rest of a cut line is dropped as it comes, up to its CR.
            const qsizetype cr = m_buffer.indexOf('\r', before);
            if (cr >= 0) {
                m_buffer.remove(before, cr - before);
                m_cut = false;
                return true;
            }
            m_buffer.truncate(before);
        }
    }

    QFile& m_file;
    const qsizetype m_maxLine;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_block = 256 * 1024;
    bool m_afterCr = false;
    bool m_cut = false;
    bool m_failed = false;
};

} // namespace

bool LoadThreadLog(ThreadLog& log, const QString& logRoot, const ThreadRecord& record) {
    // The previous thread is gone even when nothing new can be read.
    log.logLines = QStringList(ThreadLog::LineCount);

    const std::optional<QString> path =
        storepaths::threadFilePath(logRoot, record, QStringLiteral(".dat"));
    if (!path || !storepaths::isNormalFile(*path))
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;

    // Only the lines that are kept are read and decoded; the rest of a long file is never
    // touched.
    LineReader reader(file, ThreadLog::MaxLineBytes);
    int count = 0;
    QByteArrayView line;
    while (count < ThreadLog::MaxPosts && reader.next(line))
        log.logLines[count++] = fastdecode::decode(line);
    if (reader.failed()) {
        log.logLines = QStringList(ThreadLog::LineCount);
        return false;
    }
    log.logLines[count] = threadlog::endMarker;
    log.lastPost = count;
    return true;
}
