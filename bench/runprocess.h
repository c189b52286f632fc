#pragma once

// Programs a benchmark runs beside Stowlet, as processes of their own.

#include <string>
#include <vector>

#include <cstdlib>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace stowletbench {

// Runs a command and tells whether it succeeded. What it printed on its error stream comes back
// in *errors when asked for.
inline bool runProcess(const std::vector<std::string>& arguments, std::string* errors = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char errorPath[] = "/tmp/stowlet-bench-errorsXXXXXX";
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

} // namespace stowletbench
