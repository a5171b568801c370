/*
 * Builds the URL byte by byte, so a character of several UTF-8 bytes becomes several escapes: "é"
 * gives "%C3%A9".
 */
#include "platform/system/FileUrl.h"

std::string NativeFileUrl(const std::string& nativePath) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned, so that bytes from 0x80 up give a table index of 8 to 15 below, not a negative
    // one.
    for (unsigned char c : nativePath) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}
