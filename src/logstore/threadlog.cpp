#include "threadlog.h"

#include "fastdecode.h"
#include "slicedread.h"
#include "storepaths.h"

#include "platform/fileentries.h"
#include "platform/regularfile.h"

#include <algorithm>
#include <cstring>

namespace {

using Span = ThreadLog::Span;

// The first read is small: most logs are kept whole in it, and a log of many short posts
// needs no more than its first few hundred kilobytes. Later reads fill the rest of the room.
constexpr size_t firstBlock = 256 * 1024;
constexpr size_t readBlock = 1024 * 1024;
constexpr size_t maxLine = size_t(ThreadLog::MaxLineBytes);

// Reads file from its start into bytes, up to the end of its MaxPosts-th line, and notes in
// posts where each line lies. CR LF and a lone CR end a line; a lone LF does not. A line longer
// than MaxLineBytes keeps its first MaxLineBytes bytes; the rest of it is read over and
// dropped. False on a read error or when the memory cannot be had.
bool readPosts(platform::RegularFile& file, platform::LargeBuffer& bytes,
               std::vector<Span>& posts) {
    // The length is only a guess at the room needed: another program may be writing the file.
    // It is asked for only when the first block is not enough.
    const size_t most = size_t(ThreadLog::MaxPosts) * (maxLine + 2);
    size_t expected = 0;
    if (!bytes.reserve(firstBlock))
        return false;
    posts.reserve(ThreadLog::MaxPosts);
    char* data = bytes.data();
    qint64 filePos = 0;   // where the next read starts in the file
    size_t end = 0;       // bytes read and kept
    size_t lineStart = 0; // where the line being looked at begins
    size_t scan = 0;      // the line holds no CR before this
    bool afterCr = false; // a LF at scan still belongs to the last line end
    bool cut = false;     // the line has its MaxLineBytes; what follows up to its CR goes
    // The CRs a sliced read found, every one of them before knownTo.
    std::vector<size_t> known;
    size_t nextKnown = 0;
    size_t knownTo = 0;
    qsizetype firstLong = -1; // the first post of those a sliced read brought in that was cut
    const auto nextCr = [&]() -> const char* {
        if (scan < knownTo) {
            while (nextKnown < known.size() && known[nextKnown] < scan)
                ++nextKnown;
            if (nextKnown < known.size())
                return data + known[nextKnown];
            scan = knownTo;
        }
        return static_cast<const char*>(std::memchr(data + scan, '\r', end - scan));
    };
    for (;;) {
        while (posts.size() < size_t(ThreadLog::MaxPosts)) {
            if (afterCr) {
                if (scan == end)
                    break;
                if (data[scan] == '\n')
                    lineStart = ++scan;
                afterCr = false;
            }
            const char* cr = nextCr();
            if (!cr) {
                scan = end;
                break;
            }
            const size_t at = size_t(cr - data);
            if (at - lineStart > maxLine && firstLong < 0)
                firstLong = qsizetype(posts.size());
            // Written in place: a Span built first and copied in stalls on every line.
            Span& post = posts.emplace_back();
            post.start = qsizetype(lineStart);
            post.size = qsizetype(std::min(at - lineStart, maxLine));
            lineStart = scan = at + 1;
            afterCr = true;
        }
        if (firstLong >= 0) {
            // A sliced read brought in lines longer than are kept: what they drop goes, so that
            // a broken log takes no more memory than its kept posts.
            size_t to = size_t(posts[size_t(firstLong)].start + posts[size_t(firstLong)].size);
            for (size_t k = size_t(firstLong) + 1; k < posts.size(); ++k) {
                std::memmove(data + to, data + posts[k].start, size_t(posts[k].size));
                posts[k].start = qsizetype(to);
                to += size_t(posts[k].size);
            }
            const size_t gone = lineStart - to;
            std::memmove(data + to, data + lineStart, end - lineStart);
            lineStart -= gone;
            scan -= gone;
            end -= gone;
            known.clear();
            knownTo = 0;
            firstLong = -1;
        }
        if (posts.size() == size_t(ThreadLog::MaxPosts)) {
            end = size_t(posts.back().start + posts.back().size);
            break;
        }
        if (!cut && end - lineStart > maxLine) {
            cut = true;
            end = scan = lineStart + maxLine;
            // What follows is read over and moved down: the CRs found there are elsewhere.
            known.clear();
            knownTo = 0;
        }
        if (end == bytes.capacity()) {
            bytes.setSize(end); // what a move to a larger block keeps
            if (expected == 0)
                expected = std::min(size_t(std::max<qint64>(file.size(), 0)), most) + 4096;
            if (!bytes.reserve(std::max(expected, 2 * bytes.capacity())))
                return false;
            data = bytes.data();
        }
        const size_t room = bytes.capacity() - end;
        const qint64 left = file.size() - filePos;
        constexpr size_t slicedFrom = 2 * slicedread::MinSliceBytes;
        if (!cut && room >= slicedFrom && left >= qint64(slicedFrom)) {
            // Much is left: several threads read it and find its line ends at once.
            slicedread::Round round =
                slicedread::read(file, filePos, data + end, std::min(room, size_t(left)),
                                 size_t(ThreadLog::MaxPosts) - posts.size());
            if (round.got < 0)
                return false;
            if (round.got == 0)
                break;
            for (size_t& at : round.crs)
                at += end;
            known = std::move(round.crs);
            nextKnown = 0;
            knownTo = end + round.knownUpTo;
            filePos += round.got;
            end += size_t(round.got);
            continue;
        }
        // The room may be left from a larger log: the first read stays small all the same.
        const qint64 got = file.readAt(filePos, data + end,
                                       qint64(std::min(room, end == 0 ? firstBlock : readBlock)));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        filePos += got;
        if (cut) {
            // Only the line's end is looked for; the bytes before it are read over.
            const void* cr = std::memchr(data + end, '\r', size_t(got));
            if (!cr)
                continue;
            const size_t at = size_t(static_cast<const char*>(cr) - data);
            const size_t rest = end + size_t(got) - at;
            std::memmove(data + end, data + at, rest);
            end += rest;
            cut = false;
            continue;
        }
        end += size_t(got);
    }
    if (posts.size() < size_t(ThreadLog::MaxPosts) && lineStart < end)
        posts.push_back(Span{qsizetype(lineStart), qsizetype(std::min(end - lineStart, maxLine))});
    bytes.setSize(end);
    bytes.trim();
    return true;
}

} // namespace

QString ThreadLog::line(int index) const {
    if (index < 0 || index >= LineCount)
        return QString();
    if (!m_set.empty() && m_set[size_t(index)])
        return *m_set[size_t(index)];
    if (size_t(index) < m_posts.size()) {
        const Span& post = m_posts[size_t(index)];
        return fastdecode::decode(QByteArrayView(m_bytes.data() + post.start, post.size));
    }
    if (index == m_markerAt)
        return threadlog::endMarker;
    return QString();
}

void ThreadLog::setLine(int index, const QString& text) {
    if (index < 0 || index >= LineCount)
        return;
    if (m_set.empty())
        m_set.resize(LineCount);
    m_set[size_t(index)] = text;
}

void ThreadLog::emptyKeepingRoom() {
    m_bytes.setSize(0);
    m_posts.clear();
    m_markerAt = -1;
    m_set.clear();
}

void ThreadLog::clear() {
    m_bytes.release();
    m_posts.clear();
    m_markerAt = -1;
    m_set.clear();
}

bool LoadThreadLog(ThreadLog& log, const QString& logRoot, const ThreadRecord& record) {
    // The previous thread is gone even when nothing new can be read. Its memory is read into
    // again: 100 MB of fresh memory cost 25,000 page faults where the system has no huge pages
    // to give, more than the reading (a press on the benchmark's 100 MB log: 50 ms, 31 ms
    // reading into the memory kept). The load gives back what the new log does not take.
    log.emptyKeepingRoom();

    const std::optional<QString> path =
        storepaths::threadFilePath(logRoot, record, QStringLiteral(".dat"));
    // The file is judged on what was opened: one look at it, not a look at its name first.
    platform::RegularFile file;
    if (!path || platform::hasDotName(*path) || !file.open(*path)) {
        log.clear();
        return false;
    }
    if (!readPosts(file, log.m_bytes, log.m_posts)) {
        log.clear();
        return false;
    }
    log.m_markerAt = int(log.m_posts.size());
    log.lastPost = log.m_markerAt;
    return true;
}
