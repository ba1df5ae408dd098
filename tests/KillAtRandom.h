#pragma once
// The crash tests' child: starts a writer program (tests/tools/), waits for the one byte it writes
// once it is ready, lets it work for `delay`, then kills it with SIGKILL and reaps it. What the
// writer left behind is the test's to check.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

extern char** environ;

struct KilledChild {
    bool ready = false;  // it wrote its byte before it was killed
    int status = 0;      // waitpid's status
    bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
};

// Fails the calling test (and returns a child that is not ready) when the program cannot start.
inline KilledChild KillAtRandom(const std::string& tool, const std::string& arg,
                                std::chrono::microseconds delay) {
    KilledChild child;
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    std::string toolArg = tool, dataArg = arg;
    char* argv[] = {toolArg.data(), dataArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        ADD_FAILURE() << "cannot start " << tool;
        return child;
    }
    char byte = 0;
    child.ready = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (child.ready) std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    EXPECT_EQ(waitpid(pid, &child.status, 0), pid);
    return child;
}
