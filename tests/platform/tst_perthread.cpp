#include "platform/perthread.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<int> made{0};
std::atomic<int> ended{0};

struct Counted {
    Counted() { ++made; }
    Counted(Counted&& other) noexcept : value(std::move(other.value)) { other.moved = true; }
    ~Counted() {
        if (!moved)
            ++ended;
    }
    QByteArray value; // owns heap memory, as the search's buffers do
    bool moved = false;
};

} // namespace

class TestPerThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachThreadOwnsOneObjectUntilItEnds();
};

void TestPerThread::eachThreadOwnsOneObjectUntilItEnds() {
    static platform::PerThread<Counted> slot;
    constexpr int threads = 8;
    std::vector<const Counted*> seen(threads);
    std::vector<char> kept(threads, 0);
    std::atomic<int> started{0};
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t, &seen, &kept, &started] {
            Counted& first = slot.get();
            first.value = QByteArray(1000, char('a' + t));
            // All threads hold their objects at once, so that no two can share an address.
            ++started;
            bool same = true;
            while (started < threads) {
                std::this_thread::yield();
                same = same && &slot.get() == &first;
            }
            seen[static_cast<size_t>(t)] = &first;
            kept[static_cast<size_t>(t)] = same && first.value == QByteArray(1000, char('a' + t));
        });
    }
    for (std::thread& t : pool)
        t.join();
    QVERIFY(std::all_of(kept.begin(), kept.end(), [](char k) { return k; }));
    QCOMPARE(made.load(), threads);
    QCOMPARE(std::set<const Counted*>(seen.begin(), seen.end()).size(), size_t(threads));
    // The object of every ended thread is gone, and the heap survived it.
    QCOMPARE(ended.load(), threads);

    // The calling thread has its own, made on its first use.
    slot.get();
    QCOMPARE(made.load(), threads + 1);
}

QTEST_GUILESS_MAIN(TestPerThread)
#include "tst_perthread.moc"
