#pragma once
// Inside the class layer only: an INI file as the private-profile functions see it, shared
// by TIniFile and the registry's store. Lines keep their text, so a rewrite changes only
// the lines that were edited.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classes/Classes.h"

namespace zv_classes {

struct ProfileLine {
    enum Kind { Other, Section, Key };
    std::string text;   // as in the file, without the line break
    Kind kind = Other;  // Other: comments, blank lines and anything not understood
    std::string name;   // section or key name without surrounding blanks
    std::string value;  // a key's text after '=', without surrounding blanks
};

// ASCII letters match either case; double-byte characters match byte for byte.
bool SameProfileName(const std::string& a, const std::string& b);
// Without surrounding spaces and tabs.
std::string TrimBlanks(const std::string& s);
ProfileLine ParseProfileLine(std::string text);
// Replaces a list's lines with items inside one BeginUpdate/EndUpdate.
void FillStrings(TStrings* list, const std::vector<std::string>& items);

class ProfileDocument {
public:
    // A missing or unreadable file reads as an empty document. CR LF, LF and a lone CR end lines.
    static ProfileDocument Load(const std::string& nativePath);
    // The document of a file's bytes.
    static ProfileDocument Parse(const std::string& data);
    // Every line ends with CR LF.
    std::string Serialize() const;

    int FindSection(const std::string& section) const;  // the first header of that name, or -1
    int SectionEnd(int header) const;                    // the next header, or the line count
    int FindKey(int header, const std::string& key) const;  // -1 when absent
    std::vector<std::string> SectionNames() const;          // each name once, first spelling
    std::vector<std::string> KeyNames(int header) const;    // each name once, first spelling

    // Each returns whether the document changed.
    bool AddSection(const std::string& section);
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    bool RemoveKey(const std::string& section, const std::string& key);
    // Removes every section whose name satisfies pred, with all its lines.
    bool RemoveSections(const std::function<bool(const std::string&)>& pred);

    // Changed only through the members above, which keep the index in step.
    std::vector<ProfileLine> lines;
    // False when an existing file could not be read whole: it must not be written back.
    bool complete = true;

private:
    // Upper-cased names to their first line, built on the first lookup after a change, so
    // that reading every key of a large section stays linear.
    struct Index {
        std::unordered_map<std::string, int> sections;
        std::unordered_map<std::string, int> keys;  // "<header>:<NAME>"
    };
    const Index& Indexed() const;
    void Changed() { index_.reset(); }
    mutable std::shared_ptr<Index> index_;
};

}  // namespace zv_classes
