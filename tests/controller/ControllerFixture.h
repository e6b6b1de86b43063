// A controller initialized the way a host does it, with a host context.
#pragma once

#include "vst3/controller.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <string>

class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(controller->initialize(&host), Steinberg::kResultOk); }

    void TearDown() override
    {
        controller->terminate();
        controller->release();
    }

    // The SDK's host application is not reference counted: it lives as long as the test.
    Steinberg::Vst::HostApplication host;
    zt::Controller* controller = new zt::Controller;
};

inline std::string narrow(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}
