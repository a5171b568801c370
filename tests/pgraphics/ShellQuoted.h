#pragma once
// A word for the shell that stands for s whatever it holds: the temporary folder's path may
// hold spaces, dots or quotes.
#include <string>

namespace zvtest {

inline std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace zvtest
