#pragma once
// INI files with the private-profile behaviour: every write reaches the file at once, a read
// sees the file as it is (read again whenever its size or time changed), section and key
// names match without regard to case, lines it does not understand are kept, and a new key
// goes to the end of its section.
#include "platform/classes/Classes.h"

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(const AnsiString& fileName) : fileName_(fileName) {}
    const AnsiString& FileName() const { return fileName_; }
    virtual AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                                  const AnsiString& def) = 0;
    virtual void WriteString(const AnsiString& section, const AnsiString& ident,
                             const AnsiString& value) = 0;
    // Decimal text, or hexadecimal after "0x"; any other text gives def.
    int ReadInteger(const AnsiString& section, const AnsiString& ident, int def);
    void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
    // True when the stored integer is not 0; written as "1" or "0".
    bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def);
    void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
    double ReadFloat(const AnsiString& section, const AnsiString& ident, double def);
    void WriteFloat(const AnsiString& section, const AnsiString& ident, double value);
    virtual void ReadSection(const AnsiString& section, TStrings* idents) = 0;
    virtual void ReadSections(TStrings* sections) = 0;
    virtual void ReadSectionValues(const AnsiString& section, TStrings* values) = 0;
    virtual void EraseSection(const AnsiString& section) = 0;
    virtual void DeleteKey(const AnsiString& section, const AnsiString& ident) = 0;
    // True when the section's header is in the file, even with no keys under it.
    bool SectionExists(const AnsiString& section);
    virtual bool ValueExists(const AnsiString& section, const AnsiString& ident);
    virtual void UpdateFile() {}

private:
    AnsiString fileName_;
};

// Reads a file once per version of it (the file, its size and its time: the last few files
// read are kept, for all objects), and writes it on every call. A write that cannot reach
// the file, or cannot lock it against another writer, raises
// EIniFileException with the file name. Each write replaces the file through a temporary
// file in the same folder, so a crash leaves either the old or the new file. A missing
// folder is not created. Names and values that would break the line structure (line
// breaks; '=' or a leading ';' or '[' in a key; ']' in a section) raise EIniFileException.
class TIniFile : public TCustomIniFile {
public:
    using TCustomIniFile::TCustomIniFile;
    AnsiString ClassName() const override { return "TIniFile"; }
    AnsiString ReadString(const AnsiString& section, const AnsiString& ident,
                          const AnsiString& def) override;
    void WriteString(const AnsiString& section, const AnsiString& ident,
                     const AnsiString& value) override;
    void ReadSection(const AnsiString& section, TStrings* idents) override;
    void ReadSections(TStrings* sections) override;
    void ReadSectionValues(const AnsiString& section, TStrings* values) override;
    void EraseSection(const AnsiString& section) override;
    void DeleteKey(const AnsiString& section, const AnsiString& ident) override;
    bool ValueExists(const AnsiString& section, const AnsiString& ident) override;
};

ZV_DECLARE_EXCEPTION(EIniFileException, Exception);
