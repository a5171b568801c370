#include "tests/support/TestSupport.h"

#include "platform/rtl/Cp949.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zvtest {

namespace {

// A new folder under $TMPDIR (or /tmp); empty, with a test failure, when none could be made.
std::string MakeTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zv-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable buffer.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "mkdtemp failed: " << std::strerror(errno);
        return {};
    }
    // Symbolic links are resolved, so the path is the one getcwd reports once this is the current
    // folder.
    return fs::canonical(pattern).string();
}

void RemoveFolder(const std::string& path) {
    // Destructors call this, so a failed removal is dropped instead of thrown; the empty path of a
    // failed MakeTempFolder removes nothing.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

}  // namespace

// Status is the raw wait status from pclose, not an exit code. Only standard output is captured,
// so a command whose errors matter has to add 2>&1 itself.
TRun RunCommand(const std::string& command) {
    TRun r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.Output.append(buf, n);
    r.Status = ::pclose(p);
    return r;
}

// Within single quotes the shell treats only the quote itself as special, so each one closes the
// quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string r = "'";
    for (char c : text) {
        if (c == '\'') r += "'\\''";
        else r += c;
    }
    return r + "'";
}

std::string FileUrl(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string r = "file://";
    // Escapes go byte by byte: a space becomes %20, and a three-byte UTF-8 letter becomes three
    // escapes. The unsigned type keeps c >> 4 within 0 to 15 for bytes above 0x7F.
    for (unsigned char c : path) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            r += char(c);
        } else {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

std::string LibreOfficeProfile(const std::string& folder) {
    return ShellQuote("-env:UserInstallation=" + FileUrl(folder + "/profile"));
}

TTempDir::TTempDir() : path_(MakeTempFolder()) {}

TTempDir::~TTempDir() { RemoveFolder(path_); }

TTempProgramFolder::TTempProgramFolder() : path_(MakeTempFolder()) {
    if (path_.empty()) return;
    // The current folder belongs to the whole process, so nested program folders must be destroyed
    // in the reverse order of their making.
    previousDir_ = fs::current_path().string();
    fs::current_path(path_);
}

TTempProgramFolder::~TTempProgramFolder() {
    std::error_code ec;
    // Moves out first, so the process is not left in a folder that no longer exists.
    if (!previousDir_.empty()) fs::current_path(previousDir_, ec);
    RemoveFolder(path_);
}

AnsiString TTempProgramFolder::AnsiPath() const {
    return IncludeTrailingPathDelimiter(NativeToAnsiPath(path_));
}

void TTempProgramFolder::Write(const std::string& rel, const std::string& bytes) const {
    const fs::path p = File(rel);
    fs::create_directories(p.parent_path());
    if (!WriteFileBytes(p.string(), bytes)) ADD_FAILURE() << "cannot write " << p;
}

std::string TTempProgramFolder::Read(const std::string& rel) const { return ReadFileBytes(File(rel)); }

bool TTempProgramFolder::Exists(const std::string& rel) const {
    std::error_code ec;
    return fs::exists(File(rel), ec);
}

bool TTempProgramFolder::IsDir(const std::string& rel) const {
    std::error_code ec;
    return fs::is_directory(File(rel), ec);
}

void TTempProgramFolder::MakeDir(const std::string& rel) const {
    fs::create_directories(File(rel));
}

TScriptedDialogs::TScriptedDialogs() : previous_(SetDialogService(this)) {}

TScriptedDialogs::~TScriptedDialogs() { SetDialogService(previous_); }

int TScriptedDialogs::MessageBox(const AnsiString& text, const AnsiString& caption,
                                 unsigned flags) {
    Calls.push_back({text, caption, flags});
    // An empty queue answers IDOK, so a test queues answers only for the boxes where the user
    // picks something else.
    if (answers_.empty()) return IDOK;
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

TRecordingProcesses::TRecordingProcesses() : previous_(SetProcessService(this)) {}

TRecordingProcesses::~TRecordingProcesses() { SetProcessService(previous_); }

// Starts nothing: the call is recorded and the result set by the test is returned.
unsigned TRecordingProcesses::WinExec(const AnsiString& cmdLine, int show) {
    WinExecCalls.push_back({cmdLine, show});
    return WinExecResult;
}

int TRecordingProcesses::ShellExecute(const AnsiString& verb, const AnsiString& file,
                                      const AnsiString& params, const AnsiString& dir, int show) {
    ShellExecuteCalls.push_back({verb, file, params, dir, show});
    return ShellExecuteResult;
}

// Takes the named mutex in a child that sleeps until it is killed. The constructor returns only
// after the child's one-byte report: '1' when the child made the mutex itself, '0' when it already
// existed.
TLockHolderProcess::TLockHolderProcess(const AnsiString& name) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    QuietWorkersBeforeFork();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(fds[0]);
        TNamedMutex lock(name);
        const char report = lock.AlreadyExisted() ? '0' : '1';
        if (::write(fds[1], &report, 1) != 1) ::_exit(1);
        // pause returns after a handled signal, hence the loop: the child must not run on into the
        // test code it was forked from.
        for (;;) ::pause();
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ADD_FAILURE() << "fork failed";
        ::close(fds[0]);
        return;
    }
    char report = 0;
    ssize_t n;
    // The parent's write end is closed by now, so a child that died without reporting makes read
    // return 0 instead of blocking.
    while ((n = ::read(fds[0], &report, 1)) < 0 && errno == EINTR) {}
    ::close(fds[0]);
    if (n != 1) ADD_FAILURE() << "the lock holder did not report";
    holds_ = report == '1';
}

TLockHolderProcess::~TLockHolderProcess() { Kill(); }

// A child found to have ended is reaped here and its pid forgotten, so a later Kill cannot signal
// a process that was given the same number.
bool TLockHolderProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

// Waits until the child is reaped, so it is really gone on return; a second call does nothing.
void TLockHolderProcess::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    pid_ = -1;
}

namespace {

// This version of the interface spreads the capability bits over two 32-bit words, hence the array
// of two; pid 0 in the header means the calling thread.
bool CapabilitySets(bool set, __user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

// Root passes over the mode bits of files by way of two capabilities. Clearing them in the
// effective set alone makes the bits count while the user id stays, and leaves them in the
// permitted set, from which the destructor can raise them again.
TModeBitsObeyed::TModeBitsObeyed() {
    __user_cap_data_struct data[2] {};
    if (!CapabilitySets(false, data)) return;
    saved_[0] = data[0].effective;
    saved_[1] = data[1].effective;
    // cap / 32 picks the word and cap % 32 the bit: the two capabilities are numbers 1 and 2, so
    // both are cleared in data[0].
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    held_ = CapabilitySets(true, data);
}

TModeBitsObeyed::~TModeBitsObeyed() {
    if (!held_) return;
    __user_cap_data_struct data[2] {};
    if (!CapabilitySets(false, data)) return;
    data[0].effective = saved_[0];
    data[1].effective = saved_[1];
    CapabilitySets(true, data);
}

pid_t StartChild(const std::function<int()>& body) {
    // Buffered output is written out before the fork, or the child's copy of the buffers could
    // print it a second time.
    std::fflush(nullptr);
    QuietWorkersBeforeFork();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Stays 100 when the body throws, so a body should keep that code, and those its callers
        // give a meaning, for nothing else.
        int code = 100;
        try {
            code = body();
        } catch (...) {
        }
        // No destructors or exit handlers of the parent's objects run in the child.
        ::_exit(code);
    }
    if (pid < 0) ADD_FAILURE() << "fork failed";
    return pid;
}

// Gives the exit code, or 128 plus the signal for a child that was killed: 137 for SIGKILL. The -1
// of a failed StartChild may be passed in and comes back as -1.
int WaitChild(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Limits the calling process itself, so it belongs inside a child. The alarm is needed beside the
// CPU limit because a child that sleeps or blocks uses no processor time and would not reach that
// limit; its SIGALRM shows in WaitChild as 142.
void BoundChildTime(int cpuSeconds) {
    // The hard limit a little above: SIGKILL should the process catch SIGXCPU.
    const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 5};
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0) std::_Exit(103);
    ::alarm(unsigned(kHangSeconds));
}

// Counts the processor time of all threads of the process together; time spent waiting is not in
// it.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Caps the child's address space at what is mapped after the fork plus the allowance, so the size
// of the test program itself does not eat into it. An allocation beyond the cap fails, and a
// bad_alloc that leaves the body ends as StartChild's 100. Codes 101 to 103 mean that a limit
// could not be set up.
int RunBoundedChild(const std::function<int()>& body, int extraMegabytes, int cpuSeconds) {
    return WaitChild(StartChild([&] {
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages <= 0) return 101;
        // The first number of statm is in pages: 50,000 pages of 4096 bytes are 204,800,000 bytes,
        // and 64 extra megabytes raise the limit to 271,908,864.
        const rlim_t mapped = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        const rlimit limit{mapped + (rlim_t(extraMegabytes) << 20), RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 102;
        BoundChildTime(cpuSeconds);
        return body();
    }));
}

// A child that ended within the delay has not been waited for yet, so its pid still belongs to it
// when the signal is sent.
void KillChildAfter(pid_t pid, int microseconds) {
    if (pid <= 0) return;
    ::usleep(useconds_t(microseconds));
    ::kill(pid, SIGKILL);
    WaitChild(pid);
}

// The groups change first, since setuid away from root gives up the right to change them. There is
// no way back, so call it in a child; for the current user it changes nothing, groups included.
bool BecomeUser(uid_t uid) {
    if (uid == ::geteuid()) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0;
}

const std::vector<TMixedWriters>& MixedWriters() {
    // Each row gives the folder's mode, the two writers (user id, and whether root's override is
    // given up), whether each can open the folder for reading, and whether the file exists
    // beforehand. Under 0733 the owner has read, write and search but others lack read, so only
    // writer 0 lists it. Under 0555 the other user cannot create a file, so it is made first.
    static const std::vector<TMixedWriters> cases = {
        {"0733, its owner and another user", 0733, {{0, true}, {kNobody, false}}, {true, false}, false},
        {"0333, root and another user", 0333, {{0, false}, {kNobody, false}}, {true, false}, false},
        {"0555, root and another user", 0555, {{0, false}, {kNobody, false}}, {true, true}, true},
    };
    return cases;
}

namespace {

// Runs c's writers at once on file: their exit codes.
std::array<int, 2> RunWritersAtOnce(const TMixedWriters& c, const std::string& folder, const std::string& file,
                                    const std::string& userTemp,
                                    const std::function<int(int, const std::string&)>& write) {
    // Each writer sends a byte on ready once it is set up and then blocks on go, so neither starts
    // writing while the other is still changing user.
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {-1, -1};
    }
    pid_t pids[2];
    for (int w = 0; w < 2; ++w)
        pids[w] = StartChild([&, w] {
            ::close(ready[0]);
            ::close(go[1]);
            std::optional<TModeBitsObeyed> modes;
            // Codes 90 to 92 mark a set-up that failed, apart from write's own 0 and 1. The
            // optional lives until the body returns, which keeps the capabilities down during the
            // write.
            if (c.Writers[w].ObeyModeBits && !modes.emplace().Held()) return 90;
            if (!BecomeUser(c.Writers[w].Uid)) return 90;
            // A user's session has a temporary folder it may write; the test's may be another's.
            const char* temp = std::getenv("TMPDIR");
            if (::access(temp && *temp ? temp : "/tmp", W_OK | X_OK) != 0) ::setenv("TMPDIR", userTemp.c_str(), 1);
            ::umask(0);
            // Opening a folder for reading needs its read bit, so this proves that the user and
            // the mode took effect before the writers are compared.
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0) ::close(fd);
            if ((fd >= 0) != c.Lists[w]) return 91;
            char b = 'r';
            if (::write(ready[1], &b, 1) != 1 || ::read(go[0], &b, 1) != 1) return 92;
            return write(w, file);
        });
    ::close(ready[1]);
    ::close(go[0]);
    // Both ready (or one gone early: then nothing waits for it).
    char b[2];
    // A read may bring one byte only, hence the loop; when no child holds the pipe open any more,
    // read gives 0 and ends it.
    for (ssize_t got = 0, n; got < 2 && (n = ::read(ready[0], b, std::size_t(2 - got))) > 0;) got += n;
    const bool sent = ::write(go[1], "gg", 2) == 2;
    ::close(ready[0]);
    ::close(go[1]);
    std::array<int, 2> codes {WaitChild(pids[0]), WaitChild(pids[1])};
    if (!sent) ADD_FAILURE() << "the writers were not let go";
    return codes;
}

}  // namespace

// An exit code of 0 claims that the write took, and holds then checks the file for it; 1 counts as
// refused, and other codes are kept as text in Failures.
TMixedRounds RunMixedRounds(const TMixedWriters& c, int rounds, const std::string& ext,
                            const std::function<int(int, const std::string&)>& write,
                            const std::function<bool(int, const std::string&)>& holds) {
    TMixedRounds tally;
    TTempDir dir;
    const std::string folder = dir.File("f"), userTemp = dir.File("tmp");
    // Others may pass through the temporary folder to the shared one.
    if (::chmod(dir.Path().c_str(), 0711) != 0 || ::mkdir(folder.c_str(), 0700) != 0 ||
        ::mkdir(userTemp.c_str(), 0700) != 0 || ::chmod(userTemp.c_str(), 01777) != 0) {
        ADD_FAILURE() << "no folder";
        return tally;
    }
    std::set<std::string> written;
    for (int r = 0; r < rounds; ++r) {
        const std::string name = "r" + std::to_string(r) + ext, file = folder + "/" + name;
        written.insert(name);
        if (c.FileMadeFirst && (!WriteFileBytes(file, std::string()) || ::chmod(file.c_str(), 0666) != 0))
            ADD_FAILURE() << "cannot make " << file;
        ::chmod(folder.c_str(), c.FolderMode);
        // The folder has the case's mode only while the writers run; with 0700 around that, the
        // parent can make, check and list the files.
        const std::array<int, 2> codes = RunWritersAtOnce(c, folder, file, userTemp, write);
        ::chmod(folder.c_str(), 0700);
        bool lost = false;
        for (int w = 0; w < 2; ++w) {
            if (codes[w] == 0)
                lost = lost || !holds(w, file);
            else if (codes[w] == 1)
                ++tally.Refused;
            else
                tally.Failures.push_back(name + " writer " + std::to_string(w) + ": " + std::to_string(codes[w]));
        }
        // Adds at most one for a round, even when the data of both writers is gone.
        tally.Lost += lost;
    }
    for (const auto& e : fs::directory_iterator(folder))
        if (!written.count(e.path().filename().string())) tally.LeftOver.push_back(e.path().filename().string());
    return tally;
}

// Subfolders are not entered. The count lets a caller notice a folder that held nothing to replay.
int ReplayCorpus(const std::string& folder, int (*entry)(const std::uint8_t*, std::size_t)) {
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const auto bytes = ReadFileBytes<std::vector<std::uint8_t>>(e.path().string());
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_NO_THROW(entry(bytes.data(), bytes.size()));
        ++files;
    }
    return files;
}

// ---- Program files with version data ---------------------------------------------------
namespace {
// Stores the low byte first and grows the string when needed, so writing at b.size() appends.
void Put16(std::string& b, std::size_t at, unsigned v) {
    if (b.size() < at + 2) b.resize(at + 2, '\0');
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, unsigned v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
// Rounds the size up to a multiple of 4: 5 becomes 8, and 8 stays.
void Pad4(std::string& b) { b.resize((b.size() + 3) & ~std::size_t(3), '\0'); }

// One node: length, value length (characters for text), type, key, value, children.
std::string Node(const std::u16string& key, const std::string& value, unsigned valueLength,
                 bool text, const std::string& children) {
    // The header's six bytes are filled in last, because the length covers the children. For
    // Translation, 6 bytes and 12 characters with the terminator make 30, padded to 32, and its
    // 4-byte value brings the length to 36. Padding counts from the node's own start, so a node
    // must itself be placed at a multiple of 4, and its size must fit 16 bits.
    std::string n(6, '\0');
    for (char16_t c : key + u'\0') Put16(n, n.size(), c);
    Pad4(n);
    n += value;
    if (!children.empty()) {
        Pad4(n);
        n += children;
    }
    Put16(n, 0, unsigned(n.size()));
    Put16(n, 2, valueLength);
    Put16(n, 4, text ? 1 : 0);
    return n;
}
}  // namespace

std::string VersionInfoBlock(Word major, Word minor, Word release, Word build,
                             const TVersionStrings* strings) {
    std::string fixed(52, '\0');
    Put32(fixed, 0, 0xFEEF04BDu);
    Put32(fixed, 4, 0x10000);
    Put32(fixed, 8, unsigned(major) << 16 | minor);
    Put32(fixed, 12, unsigned(release) << 16 | build);
    std::string children;
    if (strings) {
        std::string table;
        for (const auto& [key, text] : strings->Values) {
            std::string value;
            for (char16_t c : text + u'\0') Put16(value, value.size(), c);
            // Padding goes before an entry, not after it, so the table's length does not include
            // padding behind the last one.
            Pad4(table);
            table += Node(std::u16string(key.begin(), key.end()), value, unsigned(text.size() + 1), true, "");
        }
        char name[9];
        // The table's key is the language and code page as eight hex digits: 0x0412 and 949 give
        // 041203B5. The Translation pair below holds the same two as binary words and has to agree
        // with it.
        std::snprintf(name, sizeof name, "%04X%04X", unsigned(strings->Language), unsigned(strings->CodePage));
        const std::string tableName = name;
        children += Node(u"StringFileInfo", "",
                         0, true, Node(std::u16string(tableName.begin(), tableName.end()), "", 0, true, table));
        Pad4(children);
        std::string pair;
        Put16(pair, 0, strings->Language);
        Put16(pair, 2, strings->CodePage);
        children += Node(u"VarFileInfo", "", 0, true, Node(u"Translation", pair, 4, false, ""));
    }
    return Node(u"VS_VERSION_INFO", fixed, 52, false, children);
}

std::string ProgramFileWithVersionInfo(const std::string& block) {
    // The section lies at raw in the file and at rva in memory. Its first info bytes are the
    // resource directories, so the block starts at file offset 0x258 and address 0x1058.
    const unsigned rva = 0x1000, raw = 0x200, info = 0x58;
    std::string b(raw + info, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    // The headers follow one another: the optional header at 0x58 is 224 bytes long, so the
    // section header starts at 0x138 and ends at 0x160, below the section data at 0x200.
    const std::size_t coff = 0x44, optional = coff + 20, optionalSize = 96 + 16 * 8;
    Put16(b, coff, 0x14C);
    Put16(b, coff + 2, 1);  // one section
    Put16(b, coff + 16, optionalSize);
    Put16(b, optional, 0x10B);
    Put32(b, optional + 92, 16);
    // Rounds up to the next 512 bytes: a block of 500 bytes with the 88 before it is 588 and takes
    // 1024.
    const unsigned sectionSize = unsigned((info + block.size() + 0x1FF) & ~0x1FFu);
    Put32(b, optional + 96 + 2 * 8, rva);  // the resource directory
    Put32(b, optional + 96 + 2 * 8 + 4, sectionSize);
    const std::size_t section = optional + optionalSize;
    b.replace(section, 8, std::string(".rsrc\0\0\0", 8));
    Put32(b, section + 8, sectionSize);
    Put32(b, section + 12, rva);
    Put32(b, section + 16, sectionSize);
    Put32(b, section + 20, raw);
    // Type 16 (version) -> name 1 -> language 0x412 -> the data.
    Put16(b, raw + 14, 1);
    // A directory has 16 bytes with its count of numbered entries at offset 14, then entries of 8
    // bytes. The high bit of an entry's second word says that it leads to another directory.
    // Offsets count from the section's start, so the path runs 0, 0x18, 0x30 and ends at the data
    // entry at 0x48.
    Put32(b, raw + 16, 16);
    Put32(b, raw + 20, 0x80000000u | 0x18);
    Put16(b, raw + 0x18 + 14, 1);
    Put32(b, raw + 0x28, 1);
    Put32(b, raw + 0x2C, 0x80000000u | 0x30);
    Put16(b, raw + 0x30 + 14, 1);
    Put32(b, raw + 0x40, 0x412);
    Put32(b, raw + 0x44, 0x48);
    // Unlike the offsets above, the data entry holds an address in memory, hence the added rva.
    Put32(b, raw + 0x48, rva + info);
    Put32(b, raw + 0x4C, unsigned(block.size()));
    b.resize(raw + info);
    b += block;
    b.resize(raw + sectionSize, '\0');
    return b;
}

}  // namespace zvtest

namespace zvtest {

TXvfb::TXvfb() {
    if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
    // The server picks a free display itself and writes its number once it is ready.
    TTempDir dir;
    const std::string number = dir.File("display");
    // The server's own output is redirected, so it does not hold the pipe open and RunCommand
    // returns at once with the pid that echo prints.
    const TRun server = RunCommand("Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>'" + number +
                                   "' >/dev/null 2>&1 & echo $!");
    pid_ = pid_t(std::atoi(server.Output.c_str()));
    running_ = pid_ > 0 && WaitFor([&] {
                   const std::string n = ReadFileBytes(number);
                   // The number counts only with its newline; without it, a read could take the 1
                   // of 12 for the whole.
                   return !n.empty() && n.back() == '\n';
               });
    if (running_) display_ = std::atoi(ReadFileBytes(number).c_str());
}

TXvfb::~TXvfb() {
    // The server was started by the shell and is no child of this process, so there is nothing to
    // wait for here.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

TRun TXvfb::RunSelf(const std::string& filter, const std::string& dir, bool background) const {
    // Names the program by this process's pid, since /proc/self would mean the shell or its child
    // there. The folder and filter stand in plain single quotes, so neither may contain one.
    const std::string cmd = "ZV_X11_DIR='" + dir + "' QT_QPA_PLATFORM=xcb DISPLAY=:" + std::to_string(display_) +
                            " /proc/" + std::to_string(::getpid()) + "/exe --gtest_filter='" + filter +
                            "' --gtest_also_run_disabled_tests";
    if (!background) return RunCommand(cmd + " 2>&1");
    // Named after the filter up to its first dot, colon or star: Draw.Lines writes Draw.out, so
    // background runs of one suite need folders of their own.
    const std::string out = dir + "/" + filter.substr(0, filter.find_first_of(".:*")) + ".out";
    return RunCommand("(" + cmd + " > '" + out + "' 2>&1 &) >/dev/null 2>&1");
}

// The mark tells the byte order: the letter A gives FF FE 41 00, or FE FF 00 41 when bigEndian is
// set.
std::string Utf16WithMark(const AnsiString& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : cp949::ToWide(text)) {
        out += char(bigEndian ? u >> 8 : u & 0xFF);
        out += char(bigEndian ? u & 0xFF : u >> 8);
    }
    return out;
}

}  // namespace zvtest
