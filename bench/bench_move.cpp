// A move of 5000 threads (index 1 KB, log 20 KB) with the emptied folders removed, beside
// `cp -a` of the same tree followed by `sync` and `rm -r` of the source; and a copy of the same
// threads beside `cp -a`. Each run is a process of its own, timed from outside, on a tmpfs and
// on an ext4 image that the benchmark mounts itself (as root; where mounting is refused it says
// why and measures nothing there).

#include "generatedstore.h"
#include "ratio_reporter.h"
#include "runprocess.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int threads = 5000;
constexpr int logBytes = 20 * 1024;

const stowletbench::GeneratedStore& generated() {
    static const stowletbench::GeneratedStore store(threads, logBytes);
    return store;
}

// A file system of the benchmark's own with the generated store on it as a template, which
// every repetition copies into a fresh source tree outside the time measured.
class Disk {
public:
    Disk(const std::string& kind) {
        char point[] = "/tmp/stowlet-bench-move-XXXXXX";
        if (!::mkdtemp(point)) {
            m_refusal = "no folder for the mount point";
            return;
        }
        m_point = point;
        std::string errors;
        if (kind == "tmpfs") {
            if (::mount("tmpfs", m_point.c_str(), "tmpfs", 0, "size=1g") != 0)
                m_refusal = std::string("mount tmpfs: ") + std::strerror(errno);
        } else {
            m_image = m_point + ".img";
            if (!stowletbench::runProcess({"truncate", "-s", "1G", m_image}, &errors) ||
                !stowletbench::runProcess({"mkfs.ext4", "-q", "-F", m_image}, &errors) ||
                !stowletbench::runProcess({"mount", "-o", "loop", m_image, m_point}, &errors))
                m_refusal = errors.empty() ? "mounting an ext4 image failed" : errors;
        }
        if (!m_refusal.empty())
            return;
        m_mounted = true;
        stowletbench::runProcess({"cp", "-a", generated().root().toStdString(), templateRoot()});
        stowletbench::runProcess({"sync"});
    }
    ~Disk() {
        if (m_mounted)
            ::umount2(m_point.c_str(), MNT_DETACH);
        if (!m_image.empty())
            ::unlink(m_image.c_str());
        if (!m_point.empty())
            ::rmdir(m_point.c_str());
    }

    const std::string& refusal() const { return m_refusal; }
    std::string templateRoot() const { return m_point + "/template"; }
    std::string source() const { return m_point + "/src"; }
    std::string dest() const { return m_point + "/dst"; }

    // A source tree as the template holds it, no destination, everything on the medium.
    void reset() const {
        stowletbench::runProcess({"rm", "-rf", source(), dest()});
        stowletbench::runProcess({"cp", "-a", templateRoot(), source()});
        stowletbench::runProcess({"mkdir", dest()});
        stowletbench::runProcess({"sync"});
    }

private:
    std::string m_point, m_image, m_refusal;
    bool m_mounted = false;
};

Disk& disk(const std::string& kind) {
    static std::map<std::string, std::unique_ptr<Disk>> disks;
    auto& d = disks[kind];
    if (!d)
        d = std::make_unique<Disk>(kind);
    return *d;
}

// Each repetition starts from the template's tree, made outside the time measured.
void measure(benchmark::State& state, const std::string& kind,
             const std::function<bool(const Disk&)>& work) {
    const Disk& d = disk(kind);
    if (!d.refusal().empty()) {
        state.SkipWithError(d.refusal().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
        if (!work(d)) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}

void program(benchmark::State& state, const std::string& kind, const std::string& mode) {
    measure(state, kind, [&](const Disk& d) {
        return stowletbench::runProcess({STOWLET_TRANSFER_PROBE, mode, d.source() + "/favorite.idx",
                                         d.dest() + "/favorite.idx"});
    });
}

// What a user would type for the same result: the copy, and for a move the flush and the
// removal of the source.
void baseline(benchmark::State& state, const std::string& kind, const std::string& mode) {
    measure(state, kind, [&](const Disk& d) {
        const std::string from = d.source() + "/log";
        if (!stowletbench::runProcess({"cp", "-a", from, d.dest() + "/log"}))
            return false;
        return mode != "move" ||
               (stowletbench::runProcess({"sync"}) && stowletbench::runProcess({"rm", "-r", from}));
    });
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, double> goals;
    for (const std::string kind : {"tmpfs", "ext4"}) {
        for (const std::string mode : {"move", "copy"}) {
            std::string group = mode == "move" ? "Move-" : "Copy-";
            group += kind;
            benchmark::RegisterBenchmark((group + "/program").c_str(), program, kind, mode)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
            benchmark::RegisterBenchmark((group + "/baseline").c_str(), baseline, kind, mode)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
            goals[group] = 1.3;
        }
    }
    return stowletbench::runWithRatios(argc, argv, goals);
}
