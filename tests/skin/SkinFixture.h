#pragma once
// Tests of the skinned controls: the skin library started before each test and shut down
// after it, on the shared control fixture.
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

class SkinControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ZoControlsStartUp();
    }
    void TearDown() override {
        ControlsTest::TearDown();
        ZoControlsShutDown();
    }
};
