// zv_checkliterals STAMP FILE...: fails when a source marked "// zv: utf-8 literals" holds a
// byte above 0x7F inside a string or character literal. Such a source compiles its literals
// as UTF-8, so a Korean text there would reach the CP949 program as the wrong bytes.
// Comments may hold any text. Writes STAMP when every file passes.
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// A quote inside a number (0x1'000) separates digits; it starts no literal.
bool IsDigitSeparator(const std::string& s, std::size_t i) {
    std::size_t j = i;
    while (j > 0 && (std::isalnum(static_cast<unsigned char>(s[j - 1])) || s[j - 1] == '\'')) --j;
    return j < i && std::isdigit(static_cast<unsigned char>(s[j]));
}

// Reports every literal with a non-ASCII byte; true when there is none.
bool CheckSource(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << path << ": cannot be read\n";
        return false;
    }
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.find("// zv: utf-8 literals") == std::string::npos) return true;
    bool ok = true;
    int line = 1;
    auto fail = [&](int at) {
        std::cerr << path << ":" << at << ": non-ASCII byte in a literal of a source marked"
                  << " \"// zv: utf-8 literals\"; keep Korean texts in Qt-free sources\n";
        ok = false;
    };
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i)
                if (s[i] == '\n') ++line;
        } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_') ||
                    s[i - 1] == '8' || s[i - 1] == 'u' || s[i - 1] == 'U' || s[i - 1] == 'L')) {
            const std::size_t open = s.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = s.find(close, open);
            const std::size_t stop = end == std::string::npos ? n : end + close.size();
            bool bad = false;
            const int at = line;
            for (i = open; i < stop; ++i) {
                if (s[i] == '\n') ++line;
                if (static_cast<unsigned char>(s[i]) > 0x7F) bad = true;
            }
            if (bad) fail(at);
        } else if (c == '"' || (c == '\'' && !IsDigitSeparator(s, i))) {
            bool bad = false;
            const int at = line;
            for (++i; i < n && s[i] != c && s[i] != '\n'; ++i) {
                if (s[i] == '\\' && i + 1 < n) ++i;
                if (static_cast<unsigned char>(s[i]) > 0x7F) bad = true;
            }
            if (i < n && s[i] == c) ++i;
            if (bad) fail(at);
        } else {
            ++i;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: zv_checkliterals STAMP FILE...\n";
        return 2;
    }
    bool ok = true;
    for (int a = 2; a < argc; ++a) ok = CheckSource(argv[a]) && ok;
    if (!ok) return 1;
    std::ofstream(argv[1]) << "checked\n";
    return 0;
}
