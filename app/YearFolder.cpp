#include "app/YearFolder.h"

#include "app/Main.h"

AnsiString YearFolderName(int year) { return Format("%4ddata", year); }

namespace {

// Every ordinary file of .\ini with ".DBF" in its upper-cased target path goes into the
// year folder: the table templates, whatever the case of their names.
void CopyTemplates(int year) {
    const AnsiString target = ".\\" + YearFolderName(year) + "\\";
    TSearchRec rec;
    for (int found = FindFirst(".\\ini\\*.*", 0, rec); found == 0; found = FindNext(rec)) {
        if (AnsiUpperCase(target + rec.Name).find(".DBF") == AnsiString::npos) continue;
        CopyFile(".\\ini\\" + rec.Name, target + rec.Name, false);
    }
    FindClose(rec);
}

void CopyFromPreviousYear(int year, const AnsiString& name) {
    const AnsiString from = ProgramFolder + IntToStr(year - 1) + "data\\" + name;
    if (FileExists(from)) CopyFile(from, ProgramFolder + IntToStr(year) + "data\\" + name, false);
}

}  // namespace

void SeedYearFolder(int year, TSeedPath path) {
    SetCurrentDir(ProgramFolder);
    const AnsiString folder = ".\\" + YearFolderName(year);
    if (DirectoryExists(folder) || FileExists(folder)) return;
    CreateDir(folder);
    SetCurrentDir(ProgramFolder);
    CopyTemplates(year);
    if (path == TSeedPath::YearForm) return;

    // The reader settings as they were, kept for the previous year; never overwritten.
    const AnsiString readerCopy = ProgramFolder + "ini\\ReaderSet" + IntToStr(year - 1) + ".ini";
    if (!FileExists(readerCopy)) CopyFile(ProgramFolder + "ini\\ReaderSet.ini", readerCopy, false);
    CopyFromPreviousYear(year, "carduser.dbf");
    CopyFromPreviousYear(year, "school.dbf");
}

void RefreshCardConfig() {
    if (FileExists("cardconfig.dat")) CopyFile("cardconfig.dat", ".\\ini\\cardconfig.dbf", false);
    if (FileExists("oricardconfig.dat"))
        CopyFile("oricardconfig.dat", ".\\ini\\oricardconfig.dbf", false);
}
