// Every dialog test starts from a clean headless platform and ends with no
// misuse recorded and every script and answer used.
#pragma once

#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override { headless::Reset(); }
    void TearDown() override { ExpectCleanRun(); }

    // Between the rows of a table: checks the row before, then starts afresh.
    static void NextRow()
    {
        ExpectCleanRun();
        headless::Reset();
    }

    static void ExpectCleanRun()
    {
        std::string errors;
        for (const std::string& error : headless::Errors())
            errors += error + "\n";
        EXPECT_EQ(errors, "");
        EXPECT_EQ(headless::PendingScripts(), 0u);
        EXPECT_EQ(headless::PendingAnswers(), 0u);
    }
};
