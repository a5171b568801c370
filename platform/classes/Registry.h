#pragma once
// The registry, kept in a file under the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, "zevuvirovuv/registry.ini"); each key is a section
// named by its root and path.
#include "platform/classes/Classes.h"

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
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool KeyExists(const AnsiString& key);
    bool DeleteKey(const AnsiString& key);
    bool ValueExists(const AnsiString& name);
    bool DeleteValue(const AnsiString& name);
    // Raise ERegistryException when no key is open or the value is missing or of
    // another type, as the class library does.
    AnsiString ReadString(const AnsiString& name);
    void WriteString(const AnsiString& name, const AnsiString& value);
    int ReadInteger(const AnsiString& name);
    void WriteInteger(const AnsiString& name, int value);
    bool ReadBool(const AnsiString& name);
    void WriteBool(const AnsiString& name, bool value);
    const AnsiString& CurrentPath() const { return currentPath_; }

    // Where the stand-in keeps its file; tests point it at a temporary folder.
    static void SetStorePathForTesting(const std::string& nativePath);

private:
    AnsiString currentPath_;
    bool open_ = false;
};
