#pragma once
// File URLs of native paths, for the programs that take their files or folders so.
#include <string>

// "file://" and the native (UTF-8, absolute) path, every byte but letters, digits and "/-_.~"
// percent-encoded: "/tmp/a b" is "file:///tmp/a%20b".
std::string NativeFileUrl(const std::string& nativePath);
