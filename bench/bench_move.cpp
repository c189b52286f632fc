// A move of 5000 threads (index 1 KB, log 20 KB) with the emptied folders removed, beside
// `cp -a` of the same tree followed by `sync` and `rm -r` of the source; and a copy of the same
// threads beside `cp -a`. Each run is a process of its own, timed from outside, on a tmpfs and
// on an ext4 image that the benchmark mounts itself (as root; where mounting is refused it says
// why and measures nothing there).

#include "generatedstore.h"
#include "ratio_reporter.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int threads = 5000;
constexpr int logBytes = 20 * 1024;

// Runs a command and tells whether it succeeded. What it printed on its error stream
// comes back in *errors when asked for.
bool runProcess(const std::vector<std::string>& arguments, std::string* errors = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char errorPath[] = "/tmp/stowlet-bench-move-errXXXXXX";
    const int errorFd = ::mkstemp(errorPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (errorFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
    pid_t pid;
    const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    const bool ok = spawned && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                    WEXITSTATUS(status) == 0;
    if (errorFd >= 0) {
        if (errors) {
            char buffer[512];
            const ssize_t got = ::pread(errorFd, buffer, sizeof buffer - 1, 0);
            errors->assign(buffer, got > 0 ? static_cast<size_t>(got) : 0);
            while (!errors->empty() && errors->back() == '\n')
                errors->pop_back();
        }
        ::close(errorFd);
        ::unlink(errorPath);
    }
    return ok;
}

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
            if (!runProcess({"truncate", "-s", "1G", m_image}, &errors) ||
                !runProcess({"mkfs.ext4", "-q", "-F", m_image}, &errors) ||
                !runProcess({"mount", "-o", "loop", m_image, m_point}, &errors))
                m_refusal = errors.empty() ? "mounting an ext4 image failed" : errors;
        }
        if (!m_refusal.empty())
            return;
        m_mounted = true;
        runProcess({"cp", "-a", generated().root().toStdString(), templateRoot()});
        runProcess({"sync"});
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
        runProcess({"rm", "-rf", source(), dest()});
        runProcess({"cp", "-a", templateRoot(), source()});
        runProcess({"mkdir", dest()});
        runProcess({"sync"});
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

void program(benchmark::State& state, std::string kind, std::string mode) {
    const Disk& d = disk(kind);
    if (!d.refusal().empty()) {
        state.SkipWithError(d.refusal().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
        if (!runProcess({STOWLET_TRANSFER_PROBE, mode, d.source() + "/favorite.idx",
                         d.dest() + "/favorite.idx"})) {
            state.SkipWithError("the run failed");
            break;
        }
    }
}

// What a user would type for the same result: the copy, and for a move the flush and the
// removal of the source.
void baseline(benchmark::State& state, std::string kind, std::string mode) {
    const Disk& d = disk(kind);
    if (!d.refusal().empty()) {
        state.SkipWithError(d.refusal().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
        const std::string from = d.source() + "/log";
        bool ok = runProcess({"cp", "-a", from, d.dest() + "/log"});
        if (mode == "move")
            ok = ok && runProcess({"sync"}) && runProcess({"rm", "-r", from});
        if (!ok) {
            state.SkipWithError("the tools failed");
            break;
        }
    }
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
