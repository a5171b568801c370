#pragma once
// Files an import cannot read, as teachers meet them: a workbook that opens only with a
// password (an .xls, an encrypted .xlsx), one cut short by an interrupted copy (an .xls, an
// .xlsx), another program's compound document, and a text that is no list; each with the
// refusal every import must give for it.
#include <string>
#include <vector>

#include "platform/storage/StructuredStorage.h"
#include "scores/WorkbookConversion.h"
#include "tests/support/TestSupport.h"

namespace zvtest {

struct TUnreadableWorkbook {
    AnsiString Name;  // the file's name, as the program names it
    std::string Bytes;
    AnsiString (*Refusal)(const AnsiString& fileName);
};

// Made from a readable .xls and .xlsx.
inline std::vector<TUnreadableWorkbook> UnreadableWorkbooks(const std::string& xlsFixture, const std::string& xlsxFixture) {
    std::vector<Byte> stream;
    {
        const auto doc = StgOpenStorage(NativeToAnsiPath(xlsFixture));
        const auto in = doc->OpenStream(u"Workbook");
        stream.resize(std::size_t(in->Size()));
        in->Read(stream.data(), Int64(stream.size()));
    }
    auto document = [](const std::vector<std::pair<WideString, std::string>>& streams) {
        auto doc = StgCreateDocfileOnMemory();
        for (const auto& [name, bytes] : streams) doc->CreateStream(name)->Write(bytes.data(), Int64(bytes.size()));
        doc->Commit();
        const std::vector<Byte>& image = doc->DocumentBytes();
        return std::string(image.begin(), image.end());
    };
    // A FILEPASS record (XOR obfuscation) right after the globals' BOF.
    std::vector<Byte> locked = stream;
    const std::size_t afterBof = 4 + (locked[2] | locked[3] << 8);
    const Byte filepass[] = {0x2F, 0x00, 0x06, 0x00, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56};
    locked.insert(locked.begin() + std::ptrdiff_t(afterBof), std::begin(filepass), std::end(filepass));
    // What spreadsheet programs save for an .xlsx with a password: an agile encryption header
    // and the package.
    const std::string info = std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
                             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<encryption/>";
    const std::string package = std::string("\x00\x10\x00\x00\x00\x00\x00\x00", 8) + std::string(4096, '\x5A');
    const std::string xls = ReadFileBytes(xlsFixture), xlsx = ReadFileBytes(xlsxFixture);
    return {
        {"암호.xls", document({{u"Workbook", std::string(locked.begin(), locked.end())}}), PasswordRefusal},
        {"암호.xlsx", document({{u"EncryptionInfo", info}, {u"EncryptedPackage", package}}), PasswordRefusal},
        // Cut in its sector table, and cut in the workbook stream's last sectors.
        {"잘림.xls", xls.substr(0, 1536), CutShortRefusal},
        {"끝잘림.xls", xls.substr(0, xls.size() - 600), CutShortRefusal},
        {"잘림.xlsx", xlsx.substr(0, xlsx.size() * 2 / 3), CutShortRefusal},
        {"문서.xls", document({{u"WordDocument", std::string(600, '\x11')}}), NotAWorkbookRefusal},
        {"글.xls", "this is no workbook\n", NotAWorkbookRefusal},
    };
}

}  // namespace zvtest
