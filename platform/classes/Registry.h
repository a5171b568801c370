#pragma once
// The registry, kept in a file under the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, "zevuvirovuv/registry.ini"); each key is a section
// named by its root and path ("HKEY_CURRENT_USER\Software\..."), each value a line whose
// text starts with its type ("sz:" or "dword:"). Key and value names match without regard
// to ASCII case. Nothing is cached: every call reads the file, every change rewrites it.
#include <memory>

#include "platform/classes/Classes.h"
#include "platform/classes/IniFiles.h"

enum HKEY : unsigned {
    HKEY_CLASSES_ROOT = 0x80000000u, HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u, HKEY_USERS = 0x80000003u
};

ZV_DECLARE_EXCEPTION(ERegistryException, Exception);

class TRegistry : public TObject {
public:
    TRegistry();
    ~TRegistry() override;
    AnsiString ClassName() const override { return "TRegistry"; }
    HKEY RootKey = HKEY_CURRENT_USER;
    // A key starting with '\' is taken from RootKey, any other from the open key (or from
    // RootKey when none is open). canCreate creates a missing key.
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool KeyExists(const AnsiString& key);
    bool DeleteKey(const AnsiString& key);  // with its subkeys; false when it is missing
    bool ValueExists(const AnsiString& name);
    bool DeleteValue(const AnsiString& name);
    // As the class library does: ReadString of a missing value (or with no key open) gives
    // ""; ReadInteger/ReadBool of a missing value raise ERegistryException "Failed to get
    // data for '%s'"; a value of the other type raises "Invalid data type for '%s'"; a
    // write with no key open, or on a key opened read-only, raises "Failed to set data for
    // '%s'".
    AnsiString ReadString(const AnsiString& name);
    void WriteString(const AnsiString& name, const AnsiString& value);
    int ReadInteger(const AnsiString& name);
    void WriteInteger(const AnsiString& name, int value);
    bool ReadBool(const AnsiString& name);
    void WriteBool(const AnsiString& name, bool value);
    const AnsiString& CurrentPath() const { return currentPath_; }
    // The names of the open key's values ("" for the default value) and of its immediate
    // subkeys; empty when no key is open.
    void GetValueNames(TStrings* names);
    void GetKeyNames(TStrings* names);
    bool HasSubKeys();

    // Where the stand-in keeps its file (the file's full native path; "" restores the
    // default); tests point it at a temporary folder.
    static void SetStorePathForTesting(const std::string& nativePath);

private:
    AnsiString currentPath_;
    bool open_ = false;
    bool readOnly_ = false;
    HKEY openRoot_ = HKEY_CURRENT_USER;  // the root the open key was opened under
};

// The INI-file face of a registry key: the file name is a key below HKEY_CURRENT_USER,
// each section a subkey of it and each ident a value there. Integer values read as their
// decimal text; a missing key or value reads as the default.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const AnsiString& fileName);
    ~TRegistryIniFile() override;
    AnsiString ClassName() const override { return "TRegistryIniFile"; }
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
    TRegistry& RegIniFile() { return *reg_; }

private:
    bool OpenSection(const AnsiString& section, bool canCreate);
    std::unique_ptr<TRegistry> reg_;
};
