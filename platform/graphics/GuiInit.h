#pragma once
// Fonts and text measuring need a Qt GUI application object. Tests and the windowing layer
// call EnsureGuiApplication before they measure or paint; it creates one only when none
// exists. The windowing layer, which needs a widget application, installs a factory first
// so that the object made is the kind it needs.
#include <functional>

// Creates the application object (with stand-in arguments) unless one already exists.
void EnsureGuiApplication();
// The factory EnsureGuiApplication uses; it receives argc and argv that outlive it.
void SetGuiApplicationFactory(std::function<void(int& argc, char** argv)> factory);
