#include "XvfbEnvironment.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

void XvfbEnvironment::SetUp()
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0)
    {
        // The server writes its display number to the pipe once it accepts clients.
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
               "tcp", static_cast<char*>(nullptr));
        std::perror("cannot start Xvfb (install the xvfb package)");
        _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    const ssize_t n = read(fds[0], number, sizeof number - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start; install xvfb or run with DISPLAY set";
    std::string name = ":" + std::string(number, static_cast<size_t>(n));
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    setenv("DISPLAY", name.c_str(), 1);
}

void XvfbEnvironment::TearDown()
{
    if (server <= 0)
        return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    unsetenv("DISPLAY");
    server = -1;
}

namespace {
// Registered before main runs; gtest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const gXvfb =
    ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
} // namespace
