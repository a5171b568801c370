// The INI reader and its one-key rewrite.
#include <map>
#include <stdexcept>

#include "FuzzEntries.h"
#include "FuzzInputFile.h"
#include "platform/classes/IniFiles.h"

namespace {

// Every section's values, by upper-cased section and key.
std::map<std::string, std::string> Everything(TIniFile& ini) {
    std::map<std::string, std::string> all;
    TStringList sections, values, idents;
    ini.ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        const AnsiString section = sections.Strings(s);
        ini.ReadSectionValues(section, &values);
        ini.ReadSection(section, &idents);
        // Key k and value k are paired by index below, so both lists must have the same length.
        if (values.Count() != idents.Count()) throw std::logic_error("keys and values differ in number");
        for (int k = 0; k < values.Count(); ++k) {
            const AnsiString key = idents.Strings(k);
            // The default stands in for a key that ReadString fails to find, so a listed but
            // unreadable key fails the comparison on the next line unless its value really is that
            // one byte.
            const AnsiString value = ini.ReadString(section, key, "\x01");
            if (values.Strings(k) != key + "=" + value) throw std::logic_error("a value reads two ways");
            // The explicit length 3 keeps the NUL in the searched set; without it the literal
            // would end at the NUL.
            if (value.find_first_of(AnsiString("\r\n\0", 3)) != AnsiString::npos)
                throw std::logic_error("a value read is one the writer refuses");
            // Key "Key" with value "1" in section "Fuzz" is stored as "FUZZ\nKEY" -> "1". Names
            // that differ only in case share one entry, and the last one read wins.
            all[cp949::Upper(section) + "\n" + cp949::Upper(key)] = value;
        }
    }
    return all;
}

}  // namespace

int ZvFuzzIniInput(const std::uint8_t* data, std::size_t size) {
    const AnsiString file = zvfuzz::InputFile("input.ini", data, size);
    TIniFile ini(file);
    std::map<std::string, std::string> before = Everything(ini);
    // A value the file held is written back under a key of its own and must read the same.
    const AnsiString value = before.empty() ? AnsiString("value") : AnsiString(before.begin()->second);
    try {
        // A refused value ends the run here as a normal outcome, before any comparison.
        ini.WriteString("fuzz", "key", value);
    } catch (const EIniFileException&) {
        return 0;
    }
    std::map<std::string, std::string> after = Everything(ini);
    if (after["FUZZ\nKEY"] != value) throw std::logic_error("the written key does not read back");
    // The input may already hold this key with another value, so it is dropped from both maps;
    // what remains must be identical.
    before.erase("FUZZ\nKEY");
    after.erase("FUZZ\nKEY");
    if (before != after) throw std::logic_error("writing one key changed another");
    return 0;
}
