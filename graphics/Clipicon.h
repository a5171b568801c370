#pragma once
// Icons on the clipboard, in the private format CF_ICON beside a bitmap picture of them, and
// icon handles at the icon's own size rather than the system's standard icon size.
#include "platform/graphics/Graphics.h"

// The clipboard format of icons; 0 until registered at start-up.
extern Word CF_ICON;
// The name CF_ICON is registered under, the same in every program that exchanges icons so.
inline constexpr const char* IconClipboardFormatName = "zevuvirovuv Icon File";

// The icon file under CF_ICON and the icon drawn over BackColor as the picture, together.
void CopyIconToClipboard(TIcon* Icon, TColor BackColor);
// Nothing when the clipboard holds no CF_ICON; data that is no icon raises the icon's error.
void AssignClipboardIcon(TIcon* Icon);
// A new icon from the clipboard (the caller's); nullptr when it holds none.
TIcon* CreateIconFromClipboard();
// The handle's picture size; the standard icon size (32 x 32) for nullptr.
void GetIconSize(HICON Icon, int& Width, int& Height);
// A new handle (the caller destroys it) of the icon's image the screen shows best, at its own
// size: the richest entry of at most the screen's colours. PNG entries are read as PNG. A
// file of type 0 gives the standard application icon; directory entries outside the file
// raise EReadError.
HICON CreateRealSizeIcon(TIcon* Icon);
// The icon at its own size at (X, Y).
void DrawRealSizeIcon(TCanvas* Canvas, TIcon* Icon, int X, int Y);
