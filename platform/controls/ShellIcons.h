#pragma once
// The desktop's icon of a file or folder: that of what exists at the path, else the one its
// name calls for (by extension; a trailing separator asks for a folder's). Small icons are
// 16 x 16 pixels, large ones 32 x 32. The icon theme supplies them, so a number of the
// Windows system image list names none here.
#include "platform/graphics/Graphics.h"

// False, Icon untouched, when the desktop has no icon for it.
bool GetShellIcon(const AnsiString& Path, bool Large, TPngImage* Icon);
