#pragma once
// Fonts and text measuring need a Qt GUI application object. Tests and the windowing layer
// call EnsureGuiApplication before they measure or paint; it creates one only when none
// exists. The windowing layer, which needs a widget application, defines the maker below so
// that the object made is the kind it needs.

// Creates the application object (with stand-in arguments) unless one already exists.
void EnsureGuiApplication();
// Defined by the windowing layer, and then linked in with it: makes the application object
// windows need from argc and argv that outlive it. A program without windows has none, and
// EnsureGuiApplication makes a plain one. Resolved by the linker, not registered at start-up.
extern "C" void ZvMakeWindowingApplication(int& argc, char** argv) __attribute__((weak));
