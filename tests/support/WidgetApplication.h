#pragma once
// For a test program whose tests may make windows: the widget application made before the
// first test, whatever test runs first. A drawing test run first would otherwise make a
// plain GUI application, which stays for the whole run and cannot hold windows.
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"

namespace zvtest {
class WidgetApplicationFirst : public ::testing::Environment {
public:
    void SetUp() override { InitForms(); }
};
}  // namespace zvtest
