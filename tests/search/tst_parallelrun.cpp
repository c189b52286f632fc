#include "search/parallelrun.h"

#include <QtTest>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Work that takes a given time. Not a sleep: Windows sleeps in whole milliseconds and
// rounds a shorter sleep to none, so a run of such sleeps would end before any report.
void workFor(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

class TestParallelRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesInRecordOrder_data();
    void matchesInRecordOrder();
    void progressCountsUp();
    void cancelKeepsMatchesSoFar();
};

void TestParallelRun::matchesInRecordOrder_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("total");
    QTest::newRow("one thread") << 1 << 200;
    QTest::newRow("many threads") << 8 << 200;
    QTest::newRow("more threads than records") << 16 << 3;
    QTest::newRow("no records") << 4 << 0;
}

void TestParallelRun::matchesInRecordOrder() {
    QFETCH(int, threads);
    QFETCH(int, total);
    std::vector<std::atomic<int>> calls(static_cast<size_t>(total));
    // Later records finish first, so the order must come from the run, not from the timing.
    const auto test = [&](int i) -> std::optional<int> {
        ++calls[static_cast<size_t>(i)];
        if (i < 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(8 - i));
        if (i % 3 == 0)
            return i * 10;
        return std::nullopt;
    };
    parallelrun::Options options;
    options.threads = threads;
    const parallelrun::Outcome out = parallelrun::run(total, test, options);
    std::vector<parallelrun::Match> expected;
    for (int i = 0; i < total; i += 3)
        expected.push_back({i, i * 10});
    QVERIFY(out.matches == expected);
    QCOMPARE(out.done, total);
    QVERIFY(!out.cancelled);
    for (const auto& c : calls)
        QCOMPARE(c.load(), 1);
}

void TestParallelRun::progressCountsUp() {
    std::vector<std::pair<int, int>> reports;
    std::atomic<int> reported{0};
    const std::thread::id caller = std::this_thread::get_id();
    bool onCaller = true;
    parallelrun::Options options;
    options.threads = 4;
    options.progressIntervalMs = 1;
    options.progress = [&](int done, int total) {
        onCaller = onCaller && std::this_thread::get_id() == caller;
        reports.emplace_back(done, total);
        ++reported;
    };
    // The records wait for reports, so that the run cannot end before any however coarse the
    // system's timers are (Windows rounds a 1 ms wait up to its tick).
    const auto test = [&reported](int i) -> std::optional<int> {
        while (reported < i / 25)
            std::this_thread::yield();
        workFor(std::chrono::microseconds(300));
        return std::nullopt;
    };
    parallelrun::run(100, test, options);
    QVERIFY(onCaller);
    QVERIFY(reports.size() >= 2);
    for (size_t k = 0; k < reports.size(); ++k) {
        QCOMPARE(reports[k].second, 100);
        if (k > 0)
            QVERIFY(reports[k].first >= reports[k - 1].first);
    }
    QCOMPARE(reports.back().first, 100);
}

void TestParallelRun::cancelKeepsMatchesSoFar() {
    // One thread: cancelling while record 50 is tested leaves exactly records 0 to 50 done.
    std::atomic<bool> cancel{false};
    parallelrun::Options options;
    options.threads = 1;
    options.cancel = &cancel;
    int last = -1;
    const auto test = [&](int i) -> std::optional<int> {
        last = i;
        if (i == 50)
            cancel = true;
        return i % 7 == 0 ? std::optional<int>(i) : std::nullopt;
    };
    parallelrun::Outcome out = parallelrun::run(1000, test, options);
    QVERIFY(out.cancelled);
    QCOMPARE(last, 50);
    std::vector<parallelrun::Match> expected;
    for (int i = 0; i <= 49; i += 7)
        expected.push_back({i, i});
    QVERIFY(out.matches == expected); // record 50 gave up and is no match

    // Many threads, cancelled from the progress report: whatever was found is a match, once,
    // in record order, and the run stops well before the end.
    cancel = false;
    options.threads = 6;
    options.progressIntervalMs = 1;
    options.progress = [&](int done, int) {
        if (done >= 100)
            cancel = true;
    };
    std::atomic<int> tested{0};
    const auto slow = [&](int i) -> std::optional<int> {
        ++tested;
        workFor(std::chrono::microseconds(200));
        return i % 2 ? std::optional<int>(-1) : std::nullopt;
    };
    out = parallelrun::run(20000, slow, options);
    QVERIFY(out.cancelled);
    QVERIFY(tested < 20000);
    QVERIFY(out.done >= 100);
    QVERIFY(!out.matches.empty());
    for (size_t k = 0; k < out.matches.size(); ++k) {
        QVERIFY(out.matches[k].index % 2 == 1);
        QCOMPARE(out.matches[k].value, -1);
        if (k > 0)
            QVERIFY(out.matches[k].index > out.matches[k - 1].index);
    }
}

QTEST_GUILESS_MAIN(TestParallelRun)
#include "tst_parallelrun.moc"
