// Another program writing the destination list, as the browser that owns it does: a process
// of its own that the tests start at chosen moments of a move. Arguments: how, the list's
// path, and optionally how many milliseconds to wait first.
//   replace   a new list written beside it takes its place, the system's own way
//   swap      the list is renamed away and a new one renamed in
//   away      the list is renamed away
//   remove    the list is deleted
//   recreate  the list is deleted and written anew
//   rewrite   the list is written anew in place, emptied first
// A new list holds one line of the browser's own, not the run's. Once it has acted it prints
// the time (milliseconds of the system's monotonic clock, which every process shares) and
// exits 0.

#include "../common/testsystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

const QByteArray ownLine = "browser\\own\\1.idx\r\n";

bool write(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(ownLine) == ownLine.size() && file.flush();
}

// A name beside the list that no earlier writer took.
QString aside(const QString& list, const char* what) {
    for (int n = 1;; ++n) {
        QString name = list + u'.' + QLatin1String(what) + QString::number(n);
        if (!QFile::exists(name))
            return name;
    }
}

QString act(const QString& how, const QString& list) {
    if (how == u"replace") {
        const QString fresh = aside(list, "new");
        if (!write(fresh))
            return QStringLiteral("cannot write the new list");
        return testsystem::replaceFile(fresh, list);
    }
    if (how == u"swap") {
        const QString fresh = aside(list, "new");
        if (!write(fresh) || !QFile::rename(list, aside(list, "old")) ||
            !QFile::rename(fresh, list))
            return QStringLiteral("cannot swap the list");
        return QString();
    }
    if (how == u"away")
        return QFile::rename(list, aside(list, "away")) ? QString()
                                                        : QStringLiteral("cannot rename it");
    if (how == u"remove")
        return QFile::remove(list) ? QString() : QStringLiteral("cannot delete it");
    if (how == u"recreate")
        return QFile::remove(list) && write(list) ? QString()
                                                  : QStringLiteral("cannot write it anew");
    if (how == u"rewrite")
        return write(list) ? QString() : QStringLiteral("cannot write it in place");
    return QStringLiteral("unknown way: ") + how;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    if (args.size() > 3)
        QThread::msleep(args[3].toULong());
    const QString why = act(args[1], args[2]);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(testsystem::monotonicMs()));
    return 0;
}
