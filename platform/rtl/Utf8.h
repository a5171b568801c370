#pragma once
// UTF-8 and UTF-16 (WideString) into each other without a code page in between, so that no
// character is lost. Malformed sequences become U+FFFD; nothing throws.
#include <string>

#include "platform/rtl/System.h"

WideString UTF8Decode(const std::string& u8);
std::string UTF8Encode(const WideString& w);
