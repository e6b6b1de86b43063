// The Windows module sounds as the Linux one does: every case that same-sound-linux.sh
// rendered through the native module is rendered again here by zthost.exe through the
// Windows module, and the two files are compared sample by sample. They are to be
// identical; where they are not, each sample may differ by at most one float ulp, the
// bound that holds the default build to the exact one.
#include "UlpDistance.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::u8path(ZT_SAME_SOUND_DIR);

// The interleaved samples of a 32-bit float WAV file, or empty.
std::vector<float> floatSamples(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return {};
    bool isFloat = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (body + size > bytes.size())
            return {};
        if (id == "fmt ")
            isFloat = size >= 16 && (u16(body) == 3 || u16(body) == 0xFFFE) && u16(body + 14) == 32;
        else if (id == "data" && isFloat)
        {
            std::vector<float> samples(size / 4);
            std::memcpy(samples.data(), bytes.data() + body, samples.size() * 4);
            return samples;
        }
        at = body + size + (size & 1);
    }
    return {};
}

std::wstring wide(const std::string& utf8)
{
    return fs::u8path(utf8).wstring();
}

// Runs zthost.exe with the arguments (each quoted for the command line) and returns its
// exit code, or -1 when it could not be started.
int runZthost(const std::vector<std::string>& arguments)
{
    std::wstring line = L"\"" + wide(ZTHOST_EXE) + L"\"";
    for (const std::string& a : arguments)
        line += L" \"" + wide(a) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

struct Case
{
    std::string name;
    std::vector<std::string> renderArguments;
};

std::vector<Case> cases()
{
    std::vector<Case> list;
    std::ifstream in(kCases / "cases.tsv");
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        Case c;
        std::getline(fields, c.name, '\t');
        for (std::string field; std::getline(fields, field, '\t');)
            c.renderArguments.push_back(field);
        list.push_back(c);
    }
    return list;
}

TEST(SameSound, EveryCaseRendersAsOnLinux)
{
    const std::vector<Case> all = cases();
    ASSERT_FALSE(all.empty()) << "no cases in " << kCases / "cases.tsv";
    std::int64_t worstOfAll = 0;
    for (const Case& c : all)
    {
        SCOPED_TRACE(c.name);
        const fs::path output = kCases / ("windows-" + c.name + ".wav");
        std::vector<std::string> arguments = {"render", ZT_BUNDLE_DIR};
        arguments.insert(arguments.end(), c.renderArguments.begin(), c.renderArguments.end());
        arguments.insert(arguments.end(), {"-o", output.u8string()});
        ASSERT_EQ(runZthost(arguments), 0);

        const std::vector<float> linux = floatSamples(kCases / ("linux-" + c.name + ".wav"));
        const std::vector<float> windows = floatSamples(output);
        ASSERT_GT(linux.size(), 1000u);
        ASSERT_EQ(windows.size(), linux.size());
        std::int64_t worst = 0;
        std::size_t differing = 0, sounding = 0;
        for (std::size_t i = 0; i < linux.size(); ++i)
        {
            const std::int64_t d = test::ulpDistance(windows[i], linux[i]);
            differing += d != 0;
            sounding += std::fabs(linux[i]) > 1e-3f;
            worst = std::max(worst, d);
        }
        EXPECT_GT(sounding, linux.size() / 10) << "the case should mostly sound";
        EXPECT_LE(worst, 1) << differing << " of " << linux.size() << " samples differ";
        std::cout << c.name << ": " << linux.size() << " samples, " << differing
                  << " differ, by at most " << worst << " ulp\n";
        worstOfAll = std::max(worstOfAll, worst);
    }
    RecordProperty("largest_ulp_distance", ::testing::PrintToString(worstOfAll));
}

} // namespace
