#pragma once
// A component's version number (major in the top byte, then minor, release, build) as the
// text "major.minor.release.build".
#include "platform/rtl/SysUtils.h"

inline AnsiString VersionText(int versionNr) {
    const unsigned v = unsigned(versionNr);
    return IntToStr((v >> 24) & 0xFF) + "." + IntToStr((v >> 16) & 0xFF) + "." +
           IntToStr((v >> 8) & 0xFF) + "." + IntToStr(v & 0xFF);
}
