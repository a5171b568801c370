// zv: utf-8 literals
// The windowing tests' Qt driver, shared rather than copied: it types and clicks the way Qt
// delivers input.
#include "tests/pcontrols/QtDriver.cpp"
