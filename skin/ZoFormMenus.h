#pragma once
// Connects the form decorator to the menus: fills ZoMenuLinks at the library's start-up and
// clears them at its shut-down. The popups it makes for the system menu and for platform
// popup menus stay alive after they close, until their posted click has run (freed at the next
// popup or at shut-down).

void ZoFormMenusStartUp();
void ZoFormMenusShutDown();
// How many such popups exist now (for tests).
int ZoFormMenusLivePopups();
