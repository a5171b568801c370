#include "scores/WorkbookConversion.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/FileLock.h"
#include "platform/storage/StructuredStorage.h"
#include "platform/system/FileUrl.h"
#include "platform/system/Windows.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/TextList.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UXlsxReader.h"
#include "spreadsheet/UZipArchive.h"

namespace {

namespace fs = std::filesystem;

// A native path as an argument: the process service hands CP949 arguments on as UTF-8.
AnsiString Argument(const std::string& native) { return cp949::FromUtf8(native); }

const char* const RunFolderPrefix = "zv-convert-";
const char* const OwnerLockName = "owner.lock";
// A folder whose maker has not yet taken its lock is left alone this long.
constexpr std::time_t UnlockedFolderGraceSeconds = 120;

// The converter's settings for the run's profile: formulas recalculated on load (a workbook
// written by a library may hold a formula without its result), of OOXML and ODF files alike.
const char* const ProfileSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"OOXMLRecalcMode\" "
    "oor:op=\"fuse\"><value>0</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"ODFRecalcMode\" "
    "oor:op=\"fuse\"><value>0</value></prop></item>\n"
    "</oor:items>\n";

// The run's private folder and the descriptor of its held lock.
struct TRunFolder {
    std::string Path;
    int LockFd = -1;
};
TRunFolder& RunFolder() {
    static TRunFolder folder;
    return folder;
}

bool WriteWhole(const std::string& path, const char* text) {
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return false;
    const std::size_t n = std::strlen(text);
    const bool ok = std::fwrite(text, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

bool MakeRunFolder(TRunFolder& run) {
    std::string pattern = tempfile::Folder() + "/" + RunFolderPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data())) return false;
    // The lock first: until it is held, a starting program could take the folder for a
    // killed run's (it waits a while for a folder without one).
    const int fd = ::open((pattern + "/" + OwnerLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    std::error_code ec;
    const bool made = locked && fs::create_directories(pattern + "/profile/user", ec) &&
                      WriteWhole(pattern + "/profile/user/registrymodifications.xcu", ProfileSettings);
    if (!made) {
        if (fd >= 0) ::close(fd);
        fs::remove_all(pattern, ec);
        return false;
    }
    run.Path = pattern;
    run.LockFd = fd;
    return true;
}

// Whether a folder of the temporary folder is the private folder of one of this account's
// runs that is gone: one this account made, under the name's pattern, with no lock held on its
// lock file (or none made, long since).
bool IsLeftByAGoneRun(const std::string& folder, const std::string& name) {
    if (name.rfind(RunFolderPrefix, 0) != 0 || folder == RunFolder().Path) return false;
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    const int fd = ::open((folder + "/" + OwnerLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT && std::time(nullptr) - st.st_mtime > UnlockedFolderGraceSeconds;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

unsigned& ConversionTimeoutMs() {
    static unsigned ms = WorkbookConversionTimeoutMs;
    return ms;
}

// Korean advice shared by the refusals.
const char* const SaveAsXls = "스프레드시트 프로그램에서 'Excel 97-2003 통합 문서(*.xls)' 형식으로 다시 저장한 뒤 불러오세요.";

}  // namespace

AnsiString NewFormatRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일은 새 형식(.xlsx)의 통합 문서라서 읽을 수 없습니다.\r\n%s", ExtractFileName(fileName),
                  AnsiString(SaveAsXls));
}

AnsiString PasswordRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일은 암호가 걸려 있어서 읽을 수 없습니다.\r\n"
                  "스프레드시트 프로그램에서 암호를 넣어 파일을 연 다음, 암호를 지우고(다른 이름으로 저장 - "
                  "도구 - 일반 옵션에서 열기 암호를 비움) 'Excel 97-2003 통합 문서(*.xls)' 형식으로 다시 저장한 뒤 "
                  "불러오세요.",
                  ExtractFileName(fileName));
}

AnsiString TooLongRefusal(const AnsiString& fileName, unsigned timeoutMs) {
    return Format("\"%s\" 파일을 변환하는 데 %u초가 넘게 걸려 읽기를 멈추었습니다. 화면의 자료는 그대로입니다.\r\n"
                  "파일이 너무 크거나 컴퓨터가 바쁠 수 있습니다. 잠시 뒤 다시 불러오거나, %s",
                  ExtractFileName(fileName), (timeoutMs + 999) / 1000, AnsiString(SaveAsXls));
}

AnsiString DamagedRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일을 읽을 수 없습니다. 파일이 손상되었거나 스프레드시트 파일이 아닙니다.\r\n"
                  "스프레드시트 프로그램에서 열리는지 확인하고, 열리면 'Excel 97-2003 통합 문서(*.xls)' 형식으로 "
                  "다시 저장한 뒤 불러오세요.",
                  ExtractFileName(fileName));
}

AnsiString WebTableRefusal(const AnsiString& fileName, TWorkbookBytes kind) {
    return Format("\"%s\" 파일은 엑셀 통합 문서가 아니라 %s을(를) .xls 이름으로 저장한 파일이라서 읽을 수 없습니다.\r\n%s",
                  ExtractFileName(fileName),
                  AnsiString(kind == TWorkbookBytes::Html ? "웹 페이지(HTML) 표" : "XML 스프레드시트"),
                  AnsiString(SaveAsXls));
}

AnsiString CutShortRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일이 손상되어 읽을 수 없습니다.\r\n"
                  "파일이 끝까지 저장되었는지 확인하고, 스프레드시트 프로그램에서 다시 저장한 뒤 불러오세요.",
                  ExtractFileName(fileName));
}

AnsiString NotAWorkbookRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일은 스프레드시트 통합 문서가 아니라서 읽을 수 없습니다.\r\n"
                  "성적을 엑셀 파일로 저장한 통합 문서를 선택하세요.",
                  ExtractFileName(fileName));
}

AnsiString TooLargeRefusal(const AnsiString& fileName) {
    return Format("\"%s\" 파일은 압축을 풀면 너무 커져서 읽을 수 없습니다.\r\n"
                  "성적을 엑셀 파일로 저장한 통합 문서가 맞는지 확인하세요.",
                  ExtractFileName(fileName));
}

namespace {

// The names of the compound document's top-level elements; read false where its directory
// cannot be read (a damaged or cut short file).
std::vector<WideString> ElementNames(const AnsiString& fileName, bool& read) {
    std::vector<WideString> names;
    read = false;
    try {
        const auto doc = StgOpenStorage(fileName);
        for (const TStatStg& e : doc->EnumElements()) names.push_back(e.Name);
        read = true;
    } catch (const EStorageError&) {
    }
    return names;
}

}  // namespace

void RefuseUnreadableWorkbook(const AnsiString& fileName, const std::exception& error) {
    if (dynamic_cast<const EWorkbookRefused*>(&error)) return;
    if (const auto* zip = dynamic_cast<const EXlsxError*>(&error)) {
        switch (zip->Fault()) {
        case TXlsxFault::NeedsConverter: throw EWorkbookNotConverted(NewFormatRefusal(fileName));
        case TXlsxFault::Damaged: throw EWorkbookUnreadable(CutShortRefusal(fileName));
        case TXlsxFault::NotAWorkbook: throw EWorkbookUnreadable(NotAWorkbookRefusal(fileName));
        case TXlsxFault::TooLarge: throw EWorkbookUnreadable(TooLargeRefusal(fileName));
        }
    }
    if (AnsiString(error.what()) == BiffMessages::ErrFileIsPasswordProtected) throw EWorkbookHasPassword(PasswordRefusal(fileName));
    // A file that is gone (or a folder) keeps the engine's words.
    if (!FileExists(fileName)) return;
    switch (WorkbookBytesOf(fileName)) {
    case TWorkbookBytes::Compound: {
        bool read = false;
        const std::vector<WideString> names = ElementNames(fileName, read);
        auto holds = [&](const char16_t* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
        // An encrypted OOXML package: a compound document with the package's streams, no workbook.
        if (holds(u"EncryptedPackage")) throw EWorkbookHasPassword(PasswordRefusal(fileName));
        // One whose directory reads but holds no workbook is another program's document; any
        // other failure is a damaged or cut short file.
        if (read && !holds(BiffMessages::WorkbookStrS)) throw EWorkbookUnreadable(NotAWorkbookRefusal(fileName));
        throw EWorkbookUnreadable(CutShortRefusal(fileName));
    }
    case TWorkbookBytes::Other: throw EWorkbookUnreadable(NotAWorkbookRefusal(fileName));
    default:
        // What was read from the file (a zip's workbook, a converted copy, a text list) and
        // the engine then refused.
        throw EWorkbookUnreadable(CutShortRefusal(fileName));
    }
}

unsigned SetWorkbookConversionTimeout(unsigned ms) {
    const unsigned previous = ConversionTimeoutMs();
    ConversionTimeoutMs() = ms ? ms : WorkbookConversionTimeoutMs;
    return previous;
}

void WorkbookConversionStartUp() {
    std::error_code ec;
    const std::string tmp = tempfile::Folder();
    std::vector<std::string> gone;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsLeftByAGoneRun(tmp + "/" + name, name)) gone.push_back(tmp + "/" + name);
    }
    for (const std::string& folder : gone) fs::remove_all(folder, ec);
}

void WorkbookConversionShutDown() {
    TRunFolder& run = RunFolder();
    if (run.Path.empty()) return;
    std::error_code ec;
    fs::remove_all(run.Path, ec);
    ::close(run.LockFd);
    run = {};
}

std::string WorkbookConversionFolder() {
    TRunFolder& run = RunFolder();
    struct stat st;
    // Made again should somebody have removed it meanwhile.
    if (!run.Path.empty() && (::lstat(run.Path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) WorkbookConversionShutDown();
    if (run.Path.empty()) MakeRunFolder(run);
    return run.Path;
}

namespace {

// Web page tables and XML spreadsheets by their text: after a byte-order mark and blanks, a
// tag; what the first few kilobytes hold tells which.
TWorkbookBytes MarkupKindOf(std::string head) {
    std::size_t i = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
    if (i >= head.size() || head[i] != '<') return TWorkbookBytes::Other;
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos &&
        head.find("<workbook") != std::string::npos)
        return TWorkbookBytes::XmlSpreadsheet;
    for (const char* tag : {"<html", "<table"})
        if (head.find(tag) != std::string::npos) return TWorkbookBytes::Html;
    return TWorkbookBytes::Other;
}

// The file's bytes, at most limit + 1 of them.
bool ReadBytes(const AnsiString& fileName, std::string& bytes, UInt64 limit) {
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) return false;
    char buffer[1 << 16];
    std::size_t n;
    while (bytes.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    return std::fclose(f) == 0;
}

}  // namespace

TWorkbookBytes WorkbookBytesOf(const AnsiString& fileName) {
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    static const unsigned char zip[4] = {'P', 'K', 3, 4};
    char head[4096] = {};
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) return TWorkbookBytes::Other;
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    const auto* bytes = reinterpret_cast<const unsigned char*>(head);
    if (n >= 8 && std::equal(bytes, bytes + 8, compound)) return TWorkbookBytes::Compound;
    if (n >= 4 && std::equal(bytes, bytes + 4, zip)) return TWorkbookBytes::Zip;
    const TWorkbookBytes markup = MarkupKindOf(std::string(head, n));
    if (markup != TWorkbookBytes::Other) return markup;
    return IsTextListHead(std::string(head, n)) ? TWorkbookBytes::Text : TWorkbookBytes::Other;
}

TReadableWorkbook::TReadableWorkbook(const AnsiString& fileName, std::function<void()> whileWaiting)
    : chosen_(fileName), fileName_(fileName) {
    const TWorkbookBytes kind = WorkbookBytesOf(fileName);
    if (kind == TWorkbookBytes::Text) {
        ReadTextList(fileName);
        return;
    }
    if (kind != TWorkbookBytes::Zip && kind != TWorkbookBytes::Html && kind != TWorkbookBytes::XmlSpreadsheet) return;
    // The engine reads the zip itself; the converter only what the engine's reader leaves it.
    if (kind == TWorkbookBytes::Zip && ReadZip(fileName, false)) return;
    try {
        // What the file keeps as truth values, which its converted copy may keep as numbers.
        if (std::string bytes; kind == TWorkbookBytes::Zip && ReadBytes(fileName, bytes, TZipLimits().TotalBytes))
            truthCells_ = OpenDocumentTruthCells(bytes);
        fileName_ = Convert(fileName, kind, whileWaiting ? whileWaiting : [] {
            // The windows keep painting and the animation moving; a click waits for the end.
            StepAnimations();
            if (Application) Application->ProcessPaintMessages();
        });
        // The copy is read as any zip, and never sent to the converter again.
        if (!ReadZip(fileName_, true)) throw EWorkbookDamaged(DamagedRefusal(fileName));
    } catch (...) {
        workbook_.reset();
        RemoveFolder();
        throw;
    }
}

bool TReadableWorkbook::ReadZip(const AnsiString& fileName, bool converted) {
    auto stream = std::make_unique<TMemoryStream>();
    try {
        std::string bytes;
        const UInt64 limit = TZipLimits().TotalBytes;
        if (!ReadBytes(fileName, bytes, limit)) throw EXlsxError(TXlsxFault::Damaged, "unreadable");
        if (bytes.size() > limit) throw EXlsxError(TXlsxFault::TooLarge, "too large");
        XlsxToBiff8(bytes, stream.get(), &errorWords_, converted ? &truthCells_ : nullptr);
    } catch (const EXlsxError& e) {
        if (converted) throw EWorkbookDamaged(DamagedRefusal(chosen_));
        if (e.Fault() == TXlsxFault::NeedsConverter) return false;
        RefuseUnreadableWorkbook(chosen_, e);
        throw;
    }
    workbook_ = std::move(stream);
    return true;
}

void TReadableWorkbook::ReadTextList(const AnsiString& fileName) {
    std::string bytes;
    // A list of a few thousand pupils is a few hundred kilobytes.
    const UInt64 limit = UInt64(64) << 20;
    if (!ReadBytes(fileName, bytes, limit)) return;  // the engine says what is wrong
    if (bytes.size() > limit) throw EWorkbookUnreadable(NotAWorkbookRefusal(fileName));
    const AnsiString text = TextListText(bytes);
    std::string().swap(bytes);
    auto stream = std::make_unique<TMemoryStream>();
    TextListToWorkbook(text, stream.get());
    workbook_ = std::move(stream);
}

TStream* TReadableWorkbook::WorkbookStream() const {
    if (workbook_) workbook_->SetPosition(0);
    return workbook_.get();
}

void TReadableWorkbook::LoadInto(TWorkbook& wb) const {
    try {
        if (TStream* stream = WorkbookStream()) wb.LoadFromStream(stream);
        else LoadWorkbookFile(fileName_, wb);
    } catch (const std::exception& e) {
        RefuseUnreadableWorkbook(chosen_, e);
        throw;
    }
}

AnsiString TReadableWorkbook::Convert(const AnsiString& fileName, TWorkbookBytes kind,
                                      const std::function<void()>& whileWaiting) {
    // A box posted meanwhile ("끝나지 않은 저장") waits for the end of the conversion.
    const filewait::TUnderWay converting;
    auto refuse = [&]() -> AnsiString {
        return kind == TWorkbookBytes::Zip ? NewFormatRefusal(fileName) : WebTableRefusal(fileName, kind);
    };
    const std::string run = WorkbookConversionFolder();
    std::string pattern = run + "/job-XXXXXX";
    if (run.empty() || !::mkdtemp(pattern.data())) throw EWorkbookNotConverted(refuse());
    folder_ = pattern;
    // The converter reads a copy: nothing of it lands beside the teacher's file. Its name
    // tells the converter which reader to take.
    const char* const extension = kind == TWorkbookBytes::Zip    ? "xlsx"
                                  : kind == TWorkbookBytes::Html ? "html"
                                                                 : "xml";
    const std::string source = folder_ + "/book." + extension, out = folder_ + "/out";
    std::error_code ec;
    fs::copy_file(ResolvePath(fileName), source, ec);
    if (ec) throw EWorkbookNotConverted(refuse());
    // Into an .xlsx: its formulas keep their results as the converter shows them, texts as
    // texts (its .xls writes a text result as 0).
    std::vector<AnsiString> args = {"-env:UserInstallation=" + NativeFileUrl(run + "/profile"), "--headless",
                                    "--norestore", "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", Argument(out)};
    // A web page would open as a text document, which gives no workbook.
    if (kind == TWorkbookBytes::Html) args.push_back("--infilter=calc_HTML_WebQuery");
    if (kind == TWorkbookBytes::XmlSpreadsheet) args.push_back("--infilter=Calc MS Excel 2003 XML");
    args.push_back(Argument(source));
    // The wait under way: the turn below keeps the windows painted until the converter ends.
    const unsigned bound = ConversionTimeoutMs();
    const int rc = RunAndWait("soffice", args, bound, whileWaiting,
                              {"TMPDIR=" + Argument(folder_)});
    if (rc == RunNotStarted) throw EWorkbookNotConverted(refuse());
    if (rc == RunTimedOut) throw EWorkbookConversionTooLong(TooLongRefusal(fileName, bound));
    // The converter ends with 0 also where it could not load the file: the copy tells.
    const std::string copy = out + "/book.xlsx";
    const AnsiString name = NativeToAnsiPath(copy);
    if (rc != 0 || !fs::is_regular_file(copy, ec) || WorkbookBytesOf(name) != TWorkbookBytes::Zip)
        throw EWorkbookDamaged(DamagedRefusal(fileName));
    return name;
}

void TReadableWorkbook::RemoveFolder() {
    if (folder_.empty()) return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
}

TReadableWorkbook::~TReadableWorkbook() { RemoveFolder(); }
