#include "XvfbEnvironment.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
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
        // The server writes its display number to the pipe once it accepts clients. It
        // must not reset when the last client leaves: the next test would find it
        // refusing connections for a moment.
        close(fds[0]);
        // The server goes with the test process, however that ends, and keeps none of
        // its output streams open (a pipeline reading the tests' output would wait).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1600x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The number comes as text ending in a newline, possibly in pieces; the pipe stays
    // open until the whole line is in, or the server fails writing it and quits.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start; install xvfb or run with DISPLAY set";
    const std::string name = ":" + number;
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
