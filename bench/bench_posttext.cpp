// Searching the posts of 5001 logs of 200 KB (1 GB) for a word, beside ripgrep doing the same
// over the same files with as many threads, both with a warm page cache.
//
// The logs are generated once into STOWLET_BENCH_POSTTEXT_DIR (default: a folder under /tmp
// named after their number) and reused while their stamp matches. STOWLET_BENCH_POSTTEXT_LOGS
// picks fewer logs for a quick run; STOWLET_BENCH_THREADS the number of threads.

#include "ratio_reporter.h"

#include "logstore/storetext.h"
#include "search/parallelrun.h"
#include "search/posttext.h"
#include "search/searchrun.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype LogBytes = 200 * 1024;
// Changes whenever the generated logs change, so that an old folder is made anew.
const QByteArray Stamp = "posttext logs v2";

// In one log of every ten, never anywhere else.
const QString TenthWord = QStringLiteral("麒麟児");

struct Word {
    const char* group;
    QString text;
    bool inTenth; // else found nowhere
    posttext::Mode mode = posttext::Mode::Folded;
    double goal = 1.5; // of the ratio to ripgrep
};
// The third is made of letters that every post holds (in IDs, "sage", links), so that the
// search cannot lean on one rare byte.
const Word Words[] = {{"nowhere", QStringLiteral("鳳凰堂"), false},
                      {"tenth", TenthWord, true},
                      {"latin", QStringLiteral("Stowlet"), false}};
// Regular expressions: a word with a class after it, three spellings of one word (both with a
// literal every match holds), and a run of twelve digits (no literal: every post is matched).
const Word Patterns[] = {
    {"pattern.class", TenthWord + QStringLiteral("[^、。]"), true, posttext::Mode::Pattern, 0.5},
    {"pattern.spellings", TenthWord + QStringLiteral("|きりんじ|ｷﾘﾝｼﾞ"), true,
     posttext::Mode::Pattern, 0.5},
    {"pattern.digits", QStringLiteral("\\d{12}"), false, posttext::Mode::Pattern, 1.0}};

int envNumber(const char* name, int fallback) {
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

int logCount() {
    return envNumber("STOWLET_BENCH_POSTTEXT_LOGS", 5001);
}

int threadCount() {
    return envNumber("STOWLET_BENCH_THREADS",
                     static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

QByteArray cp932(const QString& text) {
    return storetext::encode(text).value_or(QByteArray());
}

// Posts as the board writes them: name, mail, date with ID, body with breaks, links to
// other posts and references.
class LogWriter {
public:
    LogWriter() {
        const QStringList phrases = {
            QStringLiteral("今日は雨です。"),
            QStringLiteral("そっちも雨なのか"),
            QStringLiteral("うちの嫁が作るカレーは甘口"),
            QStringLiteral("それは釣りだろ"),
            QStringLiteral("ｶﾞﾝﾀﾞﾑの新作を見た"),
            QStringLiteral("ソースはどこ？"),
            QStringLiteral("Linuxでも動くよ"),
            QStringLiteral("ＰＣを新しくした"),
            QStringLiteral("家計のやりくりが大変"),
            QStringLiteral("週末は実家に帰省する予定"),
            QStringLiteral("www"),
            QStringLiteral("（´・ω・｀）"),
            QStringLiteral("確かにそうかもしれない"),
            QStringLiteral("駅前の店は閉店したらしい"),
            QStringLiteral("子供の運動会で筋肉痛"),
            QStringLiteral("キーボードを買い替えたい"),
            QStringLiteral("次スレはまだか"),
            QStringLiteral("ageるな"),
            QStringLiteral("会社の飲み会が面倒"),
            QStringLiteral("それな"),
        };
        for (const QString& p : phrases)
            m_phrases.append(cp932(p));
        m_names = {cp932(QStringLiteral("名無しさん＠お腹いっぱい。")),
                   cp932(QStringLiteral("<b>既婚男性</b>")), cp932(QStringLiteral("名無しさん"))};
        m_reference = cp932(QStringLiteral("&gt;&gt;"));
        m_date = cp932(QStringLiteral("2026/12/10(木) 20:"));
        m_title = cp932(QStringLiteral("既婚男性が語るスレ Part42"));
    }

    QByteArray log(int index, bool withTenthWord) const {
        QRandomGenerator rng(static_cast<quint32>(index) * 2654435761u + 1);
        const int wordLine = withTenthWord ? rng.bounded(900) : -1;
        const QByteArray word = cp932(TenthWord);
        QByteArray out;
        out.reserve(LogBytes + 1024);
        for (int line = 0; out.size() < LogBytes; ++line) {
            out += m_names[rng.bounded(m_names.size())];
            out += rng.bounded(3) ? QByteArray(",sage,") : QByteArray(",,");
            out += m_date;
            out += QByteArray::number(10 + rng.bounded(50)) + ':' +
                   QByteArray::number(10 + rng.bounded(50)) + " ID:";
            for (int k = 0; k < 8; ++k)
                out +=
                    "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ0123456789/+"[rng.bounded(60)];
            out += ',';
            if (rng.bounded(4) == 0) {
                const QByteArray n = QByteArray::number(1 + rng.bounded(line + 1));
                out += "<a href=\"../test/read.cgi/news/1700000000/" + n + "\" target=\"_blank\">" +
                       m_reference + n + "</a> ";
            }
            const int parts = 4 + rng.bounded(6);
            for (int p = 0; p < parts; ++p) {
                if (p > 0)
                    out += rng.bounded(3) ? QByteArray(" <br> ") : QByteArray(" ");
                if (line == wordLine && p == parts / 2)
                    out += word;
                out += m_phrases[rng.bounded(m_phrases.size())];
                if (rng.bounded(12) == 0)
                    out += " &amp; ";
            }
            // The first post also carries the thread's title, as the board writes it.
            out += line == 0 ? "," + m_title + "\r\n" : QByteArray(",\r\n");
        }
        return out;
    }

private:
    QList<QByteArray> m_phrases;
    QList<QByteArray> m_names;
    QByteArray m_reference;
    QByteArray m_date;
    QByteArray m_title;
};

class LogFolder {
public:
    LogFolder() {
        const int count = logCount();
        QString dir = QString::fromLocal8Bit(qgetenv("STOWLET_BENCH_POSTTEXT_DIR"));
        if (dir.isEmpty())
            dir = QDir::tempPath() + QStringLiteral("/stowlet-bench-posttext-") +
                  QString::number(count);
        m_dir = dir;
        for (int i = 0; i < count; ++i)
            m_paths.append(m_dir + QStringLiteral("/log/s/b/") + QString::number(1700000000 + i) +
                           QStringLiteral(".dat"));
        writeLogs();
        writeRunStore();
    }

    const QStringList& paths() const { return m_paths; }
    QString logFolder() const { return m_dir + QStringLiteral("/log"); }
    QString runLogFolder() const { return m_dir + QStringLiteral("/runstore/log"); }
    QString runFavoritePath() const { return m_dir + QStringLiteral("/runstore/favorite.idx"); }

    // Reads every file once so that both sides find them in the page cache.
    void warm() const {
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (const QString& p : m_paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                while (f.read(block.data(), block.size()) > 0) {
                }
        }
    }

private:
    void writeLogs() {
        const int count = static_cast<int>(m_paths.size());
        const QByteArray stamp = Stamp + ' ' + QByteArray::number(count);
        QFile stampFile(m_dir + QStringLiteral("/stamp"));
        if (stampFile.open(QIODevice::ReadOnly) && stampFile.readAll() == stamp &&
            QFile::exists(m_paths.back()))
            return;
        stampFile.close();
        std::fprintf(stderr, "Writing %d logs of %lld KB into %s ...\n", count,
                     static_cast<long long>(LogBytes / 1024), qPrintable(m_dir));
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir + QStringLiteral("/log/s/b"));
        const LogWriter writer;
        for (int i = 0; i < count; ++i) {
            QFile f(m_paths[i]);
            if (!f.open(QIODevice::WriteOnly) || f.write(writer.log(i, i % 10 == 0)) < 0) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(m_paths[i]));
                std::exit(1);
            }
        }
        if (!stampFile.open(QIODevice::WriteOnly) || stampFile.write(stamp) != stamp.size())
            std::exit(1);
    }

    // A store of its own for the whole search run: an index file per thread and a favorite
    // list naming them all, the logs linked in, so that ripgrep's folder stays as it was.
    void writeRunStore() const {
        const int count = static_cast<int>(m_paths.size());
        const QString board = runLogFolder() + QStringLiteral("/s/b/");
        if (QFile::exists(runFavoritePath()) &&
            QFile::exists(board + QString::number(1700000000 + count - 1) + QStringLiteral(".dat")))
            return;
        QDir(m_dir + QStringLiteral("/runstore")).removeRecursively();
        QDir().mkpath(board);
        QByteArray favorite;
        for (int i = 0; i < count; ++i) {
            const QByteArray key = QByteArray::number(1700000000 + i);
            QList<QByteArray> fields(21, "0");
            fields[3] = "thread " + key;
            fields[4] = "s";
            fields[5] = "b";
            fields[6] = key;
            QFile f(board + QString::fromLatin1(key) + QStringLiteral(".idx"));
            if (!f.open(QIODevice::WriteOnly) || f.write(fields.join('\t') + "\r\n") < 0 ||
                !QFile::link(m_paths[i], board + QString::fromLatin1(key) + QStringLiteral(".dat")))
                std::exit(1);
            favorite += "s\\b\\" + key + ".idx\r\n";
        }
        QFile f(runFavoritePath());
        if (!f.open(QIODevice::WriteOnly) || f.write(favorite) != favorite.size())
            std::exit(1);
    }

    QString m_dir;
    QStringList m_paths;
};

LogFolder& logs() {
    static LogFolder f;
    return f;
}

int searchPosts(const QString& word, int threads, posttext::Mode mode = posttext::Mode::Folded) {
    const posttext::Query query(word, mode);
    const QStringList& paths = logs().paths();
    parallelrun::Options options;
    options.threads = threads;
    const parallelrun::Outcome out = parallelrun::run(
        static_cast<int>(paths.size()),
        [&](int i) { return posttext::firstMatchInFile(paths[i], query); }, options);
    return static_cast<int>(out.matches.size());
}

// The whole search run of the window with 本文 as its one condition: favorite list, index
// files, logs (the same files, through links).
int searchRun(const QString& word, int threads) {
    ConditionPanel panel(nullptr, QStringLiteral("2026/12/24"));
    panel.startUp();
    panel.selectField(0, ChoicePostText);
    panel.setValueText(0, word);
    panel.selectCompare(0, 0);
    search::LogOptions options;
    options.threads = threads;
    const search::Outcome out =
        search::run(panel, logs().runFavoritePath(), logs().runLogFolder(), options);
    return out.message.isEmpty() ? out.table.resultCount() : -1;
}

// A word as a fixed string (-F), a pattern as ripgrep's regular expression.
int ripgrep(const QString& word, int threads, bool fixed) {
    QProcess rg;
    QStringList args{QStringLiteral("-l"),        QStringLiteral("-i"), QStringLiteral("-E"),
                     QStringLiteral("shift_jis"), QStringLiteral("-j"), QString::number(threads)};
    if (fixed)
        args.append(QStringLiteral("-F"));
    rg.start(QStringLiteral("rg"),
             args + QStringList{QStringLiteral("-e"), word, logs().logFolder()});
    if (!rg.waitForFinished(-1) || rg.exitStatus() != QProcess::NormalExit)
        return -1;
    return static_cast<int>(rg.readAllStandardOutput().count('\n'));
}

int expectedMatches(const Word& word) {
    return word.inTenth ? (logCount() + 9) / 10 : 0;
}

void program(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = searchPosts(word.text, threads, word.mode);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("wrong number of matches");
}

void wholeRun(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = searchRun(word.text, threads);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("wrong number of matches");
}

void baseline(benchmark::State& state, const Word& word) {
    const int threads = static_cast<int>(state.range(0));
    int found = 0;
    for (auto _ : state)
        found = ripgrep(word.text, threads, word.mode != posttext::Mode::Pattern);
    state.counters["matches"] = found;
    if (found != expectedMatches(word))
        state.SkipWithError("ripgrep found another number of matches (is ripgrep installed?)");
}

long statusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .value(0)
                .toLong();
    }
    return -1;
}

// The first search of the process, tables and thread buffers included: how much it raises the
// peak resident size (the peak is reset to the current size just before).
void reportMemory(int threads) {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::printf("PostText memory: cannot reset the peak resident size here\n");
        return;
    }
    clear.close();
    const long before = statusKilobytes("VmHWM:");
    const int found = searchPosts(TenthWord, threads);
    const long after = statusKilobytes("VmHWM:");
    const double mb = static_cast<double>(after - before) / 1024.0;
    std::printf(
        "PostText memory: %d logs, %d matches, peak resident size +%.1f MB (goal 30 MB) %s\n",
        logCount(), found, mb, mb <= 30 ? "met" : "MISSED");
}

// Registers measure(word) with n threads beside ripgrep doing the same; returns the group.
std::string besideRipgrep(const std::string& prefix,
                          void (*measure)(benchmark::State&, const Word&), const Word& word,
                          int n) {
    std::string group = prefix + word.group + ".j" + std::to_string(n);
    for (const auto& [name, function] : {std::pair{"/program", measure}, {"/baseline", baseline}})
        benchmark::RegisterBenchmark((group + name).c_str(), function, word)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return group;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // for ripgrep's process
    const int threads = threadCount();
    logs().warm();
    reportMemory(threads);
    std::fflush(stdout);

    // With as many threads as the machine has, and with one.
    std::vector<int> threadCounts = {threads};
    if (threads != 1)
        threadCounts.push_back(1);
    std::map<std::string, double> goals;
    for (const int n : threadCounts) {
        for (const Word& word : Words) {
            goals[besideRipgrep("PostText.", program, word, n)] = word.goal;
            // The window's run over the favorite list, index files included, beside the same
            // ripgrep.
            goals[besideRipgrep("PostText.run.", wholeRun, word, n)] = word.goal;
        }
    }
    // The patterns with as many threads as the machine has.
    for (const Word& word : Patterns)
        goals[besideRipgrep("PostText.", program, word, threads)] = word.goal;
    return stowletbench::runWithRatios(argc, argv, goals);
}
