// zthost run as a user runs it: `info --json` on the real bundle parses and shows the
// factory, both classes and the controller's units and parameters; every failure is
// one line on stderr with a non-zero exit status.
#include "fakebundles.h"

#include "vst3/pluginids.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct ProgramRun
{
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string quoted(const std::string& word)
{
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

ProgramRun zthost(const std::vector<std::string>& words)
{
    const auto errFile =
        std::filesystem::path(::testing::TempDir()) / ("zthost-stderr-" + std::to_string(getpid()));
    std::string command = quoted(ZTHOST_PATH);
    for (const std::string& w : words)
        command += " " + quoted(w);
    command += " 2>" + quoted(errFile.string());

    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    // The shell reports a program killed by a signal as 128 + signal: not a normal exit.
    if (WIFEXITED(status) && WEXITSTATUS(status) < 128)
        run.status = WEXITSTATUS(status);
    std::ifstream in(errFile);
    std::ostringstream err;
    err << in.rdbuf();
    run.err = err.str();
    std::filesystem::remove(errFile);
    return run;
}

std::string cidOf(const Steinberg::FUID& uid)
{
    char text[33];
    uid.toString(text);
    return text;
}

TEST(InfoVerb, JsonShowsFactoryClassesUnitsAndParameters)
{
    const ProgramRun run = zthost({"info", ZT_BUNDLE_DIR, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto info = nlohmann::json::parse(run.out);

    EXPECT_EQ(info["bundle"]["name"], "ztSynth.vst3");
    EXPECT_EQ(info["factory"]["vendor"], "Ventrik");
    EXPECT_EQ(info["factory"]["email"].get<std::string>().rfind("mailto:", 0), 0u);
    EXPECT_EQ(info["factory"]["flags"], 16);

    const auto& classes = info["classes"];
    ASSERT_EQ(classes.size(), 2u);
    const auto& processor = classes[0];
    EXPECT_EQ(processor["cid"], cidOf(zt::kProcessorUID));
    EXPECT_EQ(processor["category"], "Audio Module Class");
    EXPECT_EQ(processor["name"], "ZT Analog Synthesizer");
    EXPECT_EQ(processor["classFlags"], 1);
    EXPECT_EQ(processor["subCategories"], nlohmann::json({"Instrument", "Synth"}));
    const auto& controllerClass = classes[1];
    EXPECT_EQ(controllerClass["cid"], cidOf(zt::kControllerUID));
    EXPECT_EQ(controllerClass["category"], "Component Controller Class");
    EXPECT_EQ(controllerClass["name"], "ZT Analog Synthesizer");
    EXPECT_EQ(controllerClass["classFlags"], 0);
    EXPECT_TRUE(controllerClass["subCategories"].empty());
    for (const auto& cls : classes)
    {
        EXPECT_EQ(cls["vendor"], "Ventrik"); // the factory's, filled in by the host
        EXPECT_EQ(cls["version"], zt::kClassVersion);
        EXPECT_EQ(cls["sdkVersion"], kVstVersionString);
        EXPECT_EQ(cls["cardinality"], Steinberg::PClassInfo::kManyInstances);
    }

    const auto& controller = info["controller"];
    EXPECT_EQ(controller["cid"], cidOf(zt::kControllerUID));
    ASSERT_EQ(controller["units"].size(), 21u);
    EXPECT_EQ(controller["units"][4]["name"], "Synth A FM LFO");
    EXPECT_EQ(controller["units"][4]["parentId"], 1);
    ASSERT_EQ(controller["parameters"].size(), 110u);
    const auto& phase = controller["parameters"][9];
    EXPECT_EQ(phase["id"], 103);
    EXPECT_EQ(phase["title"], "A: Phase");
    EXPECT_EQ(phase["units"], "\xC2\xB0");
    EXPECT_EQ(phase["max"], 360.0);
    const auto& type = controller["parameters"][16];
    EXPECT_EQ(type["title"], "A: AM LFO Type");
    EXPECT_EQ(type["flagNames"], nlohmann::json({"automate", "list"}));
    EXPECT_EQ(type["defaultText"], "Sine");
}

TEST(InfoVerb, TextShowsTheSameAsTables)
{
    const ProgramRun run = zthost({"info", ZT_BUNDLE_DIR});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* expected : {"Classes (2)", "Units (21)", "Parameters (110)",
                                 "Synth D Envelope", "D: Release", "VuPPMR"})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
}

TEST(InfoVerb, ABundleWithoutControllerHasNone)
{
    const ProgramRun run = zthost({"info", "--json", zttest::fakeBundle("FakeGood")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto info = nlohmann::json::parse(run.out);
    EXPECT_EQ(info["classes"].size(), 3u);
    EXPECT_TRUE(info["controller"].is_null());
}

TEST(Zthost, EveryFailureIsOneLineOnStderrAndANonZeroExit)
{
    struct Case
    {
        std::vector<std::string> words;
        int status;
        std::string expected; // part of the one line on stderr
    };
    const Case cases[] = {
        {{"info", "/nonexistent/ztSynth.vst3"},
         1,
         "zthost info: '/nonexistent/ztSynth.vst3' is not a VST 3 bundle"},
        {{"info", zttest::fakeBundle("FakeNoFactoryExport")},
         1,
         "does not export GetPluginFactory"},
        {{"info", zttest::fakeBundle("FakeEntryFails")}, 1, "returned false"},
        {{"info", zttest::fakeBundle("FakeUnresolvedSymbol")}, 1, "undefined symbol"},
        {{"info"}, 2, "zthost info: missing BUNDLE (usage: zthost info BUNDLE [--json])"},
        {{"info", ZT_BUNDLE_DIR, "--bogus"}, 2, "unknown option '--bogus'"},
        {{"frobnicate"}, 2, "zthost: unknown verb 'frobnicate'"},
        {{}, 2, "zthost: no verb given"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const ProgramRun run = zthost(c.words);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
}

TEST(Zthost, HelpListsTheVerbsAndBothTellTheVersion)
{
    const ProgramRun help = zthost({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("info BUNDLE [--json]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find(std::string("zthost ") + zt::kVersion + ","), std::string::npos)
        << help.out;
    const ProgramRun version = zthost({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("zthost ") + zt::kVersion + "\n");
    const ProgramRun verbHelp = zthost({"info", "--help"});
    EXPECT_EQ(verbHelp.status, 0);
    EXPECT_EQ(verbHelp.out.rfind("usage: zthost info BUNDLE [--json]\n", 0), 0u) << verbHelp.out;
}

} // namespace

// `text` converts both ways through the bundle's controller: numbers from 0 to 1 are
// values, anything else is typed text; --text forces a number to be read as text.
TEST(TextVerb, ConvertsBothWaysThroughTheController)
{
    struct Case
    {
        std::vector<std::string> words; // after "text BUNDLE"
        std::string out;
    };
    const Case cases[] = {
        {{"101", "0.52"}, "R 4\n"},
        {{"101", "0.5"}, "C\n"},
        {{"101", "L10"}, "0.45\n"},
        {{"401", "L 5"}, "0.475\n"},
        {{"100", "0.8"}, "80.0\n"},
        {{"110", "0.5"}, "Descending\n"},
        {{"110", "Descending"}, "0.5\n"},
        {{"--text", "2", "1"}, "1\n"},
        {{"7", "0.5"}, "8\n"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> words = {"text", ZT_BUNDLE_DIR};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const ProgramRun run = zthost(words);
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }

    for (const std::vector<std::string>& failing :
         {std::vector<std::string>{"110", "descending"}, {"999", "0.5"}, {"x", "0.5"}})
    {
        std::vector<std::string> words = {"text", ZT_BUNDLE_DIR};
        words.insert(words.end(), failing.begin(), failing.end());
        const ProgramRun run = zthost(words);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}
