// Every test of this program may make windows, so the widget application comes first, whatever
// test the shuffle runs first: a plain GUI application made by a drawing test would stay for the
// whole run, and no window could be made after it.
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"

namespace {
class WidgetApplicationFirst : public ::testing::Environment {
public:
    void SetUp() override {
        InitForms();
        DoneForms();
    }
};
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationFirst);
}  // namespace
