#pragma once
// Checked assumptions that raise instead of ending the program: the message is followed by
// the source position, so a report shows where the assumption was made.
#include <source_location>

#include "platform/rtl/SysUtils.h"

class EAssertionFailed : public Exception {
public:
    using Exception::Exception;
};

// Raises EAssertionFailed "message (file, line N)" when the condition is false.
inline void Assert(bool condition, const char* message,
                   std::source_location where = std::source_location::current()) {
    if (condition) return;
    const char* file = where.file_name();
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') file = p + 1;
    throw EAssertionFailed(AnsiString(message) + " (" + file + ", line " + std::to_string(where.line()) + ")");
}
