// Running the built zthost as a user does, from tests: a scratch folder per test, the
// exit status and what it printed on each stream. Needs ZTHOST_PATH defined.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zt::test {

struct Outcome
{
    int status;
    std::string out;
    std::string err;
};

inline std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A test with its own scratch folder (named after the prefix, the process and the
// test), removed afterwards, and a way to run zthost with arguments.
class ZthostTest : public testing::Test
{
protected:
    explicit ZthostTest(std::string folderPrefix) : prefix(std::move(folderPrefix)) {}

    std::filesystem::path dir;

    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() /
              (prefix + "-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // zthost with the arguments as a shell would split them; no standard input.
    Outcome zthost(const std::string& arguments) const
    {
        return capture(std::string(ZTHOST_PATH) + " " + arguments);
    }

    // Another program, as a shell command line run in the scratch folder; no standard
    // input.
    Outcome run(const std::string& commandLine) const
    {
        return capture("cd '" + dir.string() + "' && " + commandLine);
    }

private:
    std::string prefix;

    Outcome capture(const std::string& commandLine) const
    {
        const auto out = dir / "stdout.txt";
        const auto err = dir / "stderr.txt";
        const std::string command =
            commandLine + " >" + out.string() + " 2>" + err.string() + " </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    }
};

} // namespace zt::test
