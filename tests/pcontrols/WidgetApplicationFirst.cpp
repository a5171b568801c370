// Every test of this program may make windows, so the widget application comes first.
#include "tests/support/WidgetApplication.h"

namespace {
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new zvtest::WidgetApplicationFirst);
}  // namespace
