#pragma once
// A program folder of its own for each test, with the main unit's state pointing at it.
#include <gtest/gtest.h>

#include "app/Main.h"
#include "platform/system/Windows.h"
#include "shared/ZvCommon.h"
#include "tests/support/TestSupport.h"

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.MakeDir("locks");
        TNamedMutex::SetLockFolderForTesting(dir.File("locks"));
        RunUnitStartUps();
        SetProgramFolder(dir.AnsiPath());
    }
    void TearDown() override {
        ReleaseSingleInstance();
        TNamedMutex::SetLockFolderForTesting("");
        RunUnitShutDowns();
        ResetMainState();
    }
    zvtest::TTempProgramFolder dir;
};
