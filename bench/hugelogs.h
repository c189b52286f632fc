#pragma once

// Two logs of 100 MB, as a broken or endless thread leaves them: 1005 long posts, and 500,000
// short ones of which only the first 1005 are kept; and the bare read they are compared with.

#include "generatedstore.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace stowletbench {

constexpr qsizetype hugeLogBytes = 100 * 1024 * 1024;

// A log of about hugeLogBytes bytes made of posts of one size.
inline void writeHugeLog(const QString& path, int posts) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    const QByteArray piece =
        cp932(QStringLiteral("今日は雨です。 <br> <a href=\"../test/read.cgi/news/1/2\" "
                             "target=\"_blank\">&gt;&gt;2</a> そっちも雨なのか &amp; 寒い <br> "));
    const qsizetype bodyBytes = hugeLogBytes / posts - 80;
    QByteArray body;
    while (body.size() + piece.size() <= bodyBytes)
        body += piece;
    body += QByteArray(bodyBytes - body.size(), 'w');
    for (int i = 0; i < posts; ++i)
        f.write(cp932(QStringLiteral(
                          "名無しさん＠お腹いっぱい。,sage,2026/12/10(木) 20:00:01 ID:Lnx%1,")
                          .arg(i)) +
                body + "\r\n");
}

// Reads the file in blocks until its end, or until lines line ends have passed. The buffer
// is the caller's, made once, so that only the reading is measured.
inline size_t bareRead(const std::string& path, int lines, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t total = 0;
    int seen = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        total += static_cast<size_t>(got);
        if (lines > 0) {
            const char* p = buffer.data();
            const char* end = p + got;
            while (seen < lines && (p = static_cast<const char*>(std::memchr(p, '\r', end - p))))
                ++seen, ++p;
            if (seen >= lines)
                break;
        }
    }
    ::close(fd);
    return total;
}

} // namespace stowletbench
