#include "scores/WorkbookConversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileLock.h"
#include "platform/system/FileUrl.h"
#include "platform/system/Windows.h"
#include "spreadsheet/UXlsxReader.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const AnsiString& fileName) {
    throw EWorkbookNotConverted(Format(
        "\"%s\" 파일은 새 형식(.xlsx)의 통합 문서라서 읽을 수 없습니다.\r\n"
        "스프레드시트 프로그램에서 'Excel 97-2003 통합 문서(*.xls)' 형식으로 다시 저장한 뒤 불러오세요.",
        ExtractFileName(fileName)));
}

// A native path as an argument: the process service hands CP949 arguments on as UTF-8.
AnsiString Argument(const std::string& native) { return cp949::FromUtf8(native); }

}  // namespace

TWorkbookBytes WorkbookBytesOf(const AnsiString& fileName) {
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    static const unsigned char zip[4] = {'P', 'K', 3, 4};
    unsigned char head[8] = {};
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) return TWorkbookBytes::Other;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == 8 && std::equal(head, head + 8, compound)) return TWorkbookBytes::Compound;
    if (n >= 4 && std::equal(head, head + 4, zip)) return TWorkbookBytes::Zip;
    return TWorkbookBytes::Other;
}

namespace {

// Whether the engine's reader leaves the zip to the converter; a zip that no program can
// read (damaged, no workbook, a bomb) is refused here, at once.
bool ForTheConverter(const AnsiString& fileName) {
    try {
        JudgeXlsxFile(fileName);
        return false;
    } catch (const EXlsxError& e) {
        const char* why = nullptr;
        switch (e.Fault()) {
        case TXlsxFault::NeedsConverter: return true;
        case TXlsxFault::Damaged:
            why = "\"%s\" 파일이 손상되어 읽을 수 없습니다.\r\n"
                  "파일이 끝까지 저장되었는지 확인하고, 스프레드시트 프로그램에서 다시 저장한 뒤 불러오세요.";
            break;
        case TXlsxFault::NotAWorkbook:
            why = "\"%s\" 파일은 스프레드시트 통합 문서가 아니라서 읽을 수 없습니다.\r\n"
                  "성적을 엑셀 파일로 저장한 통합 문서를 선택하세요.";
            break;
        case TXlsxFault::TooLarge:
            why = "\"%s\" 파일은 압축을 풀면 너무 커져서 읽을 수 없습니다.\r\n"
                  "성적을 엑셀 파일로 저장한 통합 문서가 맞는지 확인하세요.";
            break;
        }
        throw EWorkbookUnreadable(Format(why, ExtractFileName(fileName)));
    }
}

}  // namespace

TReadableWorkbook::TReadableWorkbook(const AnsiString& fileName, std::function<void()> whileWaiting)
    : fileName_(fileName) {
    if (WorkbookBytesOf(fileName) != TWorkbookBytes::Zip) return;
    // The engine reads the zip itself; the converter only what the engine's reader leaves it.
    if (!ForTheConverter(fileName)) return;
    std::string pattern = tempfile::Folder() + "/zv-workbook-XXXXXX";
    if (!::mkdtemp(pattern.data())) Refuse(fileName);
    folder_ = pattern;
    try {
        fileName_ = Convert(fileName, whileWaiting ? whileWaiting : [] {
            // The windows keep painting and the animation moving; a click waits for the end.
            StepAnimations();
            if (Application) Application->ProcessPaintMessages();
        });
    } catch (...) {
        RemoveFolder();
        throw;
    }
}

AnsiString TReadableWorkbook::Convert(const AnsiString& fileName, const std::function<void()>& whileWaiting) const {
    // The converter reads a copy: nothing of it lands beside the teacher's file.
    const std::string source = folder_ + "/book.xlsx", out = folder_ + "/out";
    std::error_code ec;
    fs::copy_file(ResolvePath(fileName), source, ec);
    if (ec) Refuse(fileName);
    const int rc = RunAndWait("soffice",
                              {"-env:UserInstallation=" + NativeFileUrl(folder_ + "/profile"), "--headless",
                               "--norestore", "--convert-to", "xls:MS Excel 97", "--outdir", Argument(out),
                               Argument(source)},
                              WorkbookConversionTimeoutMs, whileWaiting);
    // The converter ends with 0 also where it could not load the file: the copy tells.
    const std::string copy = out + "/book.xls";
    if (rc != 0 || !fs::is_regular_file(copy, ec)) Refuse(fileName);
    const AnsiString name = NativeToAnsiPath(copy);
    if (WorkbookBytesOf(name) != TWorkbookBytes::Compound) Refuse(fileName);
    return name;
}

void TReadableWorkbook::RemoveFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
}

TReadableWorkbook::~TReadableWorkbook() { RemoveFolder(); }
