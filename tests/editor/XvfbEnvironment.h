// Tests that need an X server get one: when DISPLAY is not set, a private Xvfb is
// started for the test process (it picks a free display number itself) and stopped
// at the end, so that ctest runs the same on a desktop, in CI and over ssh.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

class XvfbEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

private:
    pid_t server = -1;
};
