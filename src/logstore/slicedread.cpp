/*
 * Splits one read into slices, reads them at the same time on the calling thread and Qt's global
 * pool, and joins what they gave into one Round. Each task fills its own Slice and its own part of
 * the caller's buffer, so no lock is needed; a semaphore counts the finished ones. The join goes
 * through the slices in file order and ends at the first that failed or came back short.
 */
#include "slicedread.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace slicedread {
namespace {

struct Slice {
    qint64 offset = 0;
    char* to = nullptr;
    std::size_t want = 0;
    qint64 got = 0;
    std::vector<std::size_t> crs; // from the slice's start, the first mostCrs of them
};

void readSlice(const platform::RegularFile& file, Slice& slice, std::size_t mostCrs) {
    std::size_t done = 0;
    while (done < slice.want) {
        const qint64 got =
            file.readAt(slice.offset + qint64(done), slice.to + done, qint64(slice.want - done));
        if (got < 0) {
            slice.got = -1;
            return;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    slice.got = qint64(done);
    const char* const start = slice.to;
    const char* const end = start + done;
    for (const char* p = start; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', std::size_t(end - p)));
        if (!p || slice.crs.size() == mostCrs)
            break;
        slice.crs.push_back(std::size_t(p - start));
    }
}

} // namespace

Round read(const platform::RegularFile& file, qint64 offset, char* buffer, std::size_t size,
           std::size_t mostCrs) {
    size = std::min(size, MostRoundBytes);
    constexpr std::size_t step = 64 * 1024;
    // Rounded up to steps of 64 KB, so that at most MostSlices slices cover size: 64 MB gives 8
    // slices of 8 MB, while 10 MB would give 1.25 MB each, is raised to 2 MB and gives 5.
    const std::size_t each =
        std::max(MinSliceBytes, ((size + MostSlices - 1) / MostSlices + step - 1) / step * step);
    // A size of 0 still makes one empty slice, so slices[0] exists.
    const std::size_t count = std::max<std::size_t>(1, (size + each - 1) / each);
    std::vector<Slice> slices(count);
    for (std::size_t i = 0; i < count; ++i) {
        Slice& s = slices[i];
        s.offset = offset + qint64(i * each);
        s.to = buffer + i * each;
        s.want = std::min(each, size - i * each);
    }
    // The calling thread reads the first slice; the pool's threads the others.
    QSemaphore done;
    QThreadPool* pool = QThreadPool::globalInstance();
    for (std::size_t i = 1; i < count; ++i) {
        Slice* s = &slices[i];
        pool->start([&file, s, mostCrs, &done] {
            readSlice(file, *s, mostCrs);
            done.release();
        });
    }
    readSlice(file, slices[0], mostCrs);
    // Waits even when the first slice failed, since the pool's tasks still write to the buffer and
    // to this call's locals.
    done.acquire(int(count - 1));

    Round round;
    bool noting = true;
    for (const Slice& s : slices) {
        if (s.got < 0) {
            round.got = -1;
            round.crs.clear();
            return round;
        }
        const std::size_t base = std::size_t(s.to - buffer);
        if (noting) {
            const std::size_t room = mostCrs - round.crs.size();
            const std::size_t take = std::min(room, s.crs.size());
            for (std::size_t k = 0; k < take; ++k)
                round.crs.push_back(base + s.crs[k]);
            if (round.crs.size() == mostCrs) {
                // Every CR up to the last one noted is among them; past it nothing is known.
                noting = false;
                // With mostCrs 2 and CRs at 5, 9 and 20, knownUpTo becomes 10.
                round.knownUpTo = round.crs.empty() ? base : round.crs.back() + 1;
            } else {
                round.knownUpTo = base + std::size_t(s.got);
            }
        }
        round.got += s.got;
        if (std::size_t(s.got) < s.want)
            break; // a gap: what later slices read is not the file's next bytes
    }
    return round;
}

} // namespace slicedread
