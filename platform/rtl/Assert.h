#pragma once
// Checked assumptions that raise instead of ending the program: the message is followed by
// the source position, so a report shows where the assumption was made.
#include <string>

#include "platform/rtl/SysUtils.h"

class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed "message (file, line N)" when the condition is false.
// (The compiler built-ins give the caller's position on every compiler the project uses.)
inline void Assert(bool condition, const char* message, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE()) {
    if (condition) return;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') file = p + 1;
    throw EAssertionFailed(AnsiString(message) + " (" + file + ", line " + std::to_string(line) + ")");
}
