// TStream, TMemoryStream, TFileStream and TStringStream; replacing a file at once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/classes/AtomicFile.h"
#include "platform/classes/Classes.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/NewFiles.h"

namespace zv_classes {

TFileLock::TRewrite RewriteTarget(const std::string& nativePath) {
    // A link the write would refuse locks nothing of the file it names; the write says why.
    std::string target;
    return {FollowLinks(nativePath, target) == 0 ? target : nativePath};
}

int WriteFileReplacing(const std::string& nativePath, const std::string& bytes, std::string* unmade) {
    // The file a symbolic link names is the one replaced, the link kept.
    std::string target;
    // Returns 0 or an error number; a link that is refused ends the call before anything is
    // written.
    if (const int err = FollowLinks(nativePath, target)) return err;
    return WriteWholeFile(target, bytes.data(), bytes.size(), true, unmade);
}

AnsiString WriteFailure(int err, const std::string& unmade) {
    if (unmade.empty()) return SysErrorMessage(err);
    // The journal's own words: why the file could not be kept for an in-place write.
    std::string why = unmade;
    // Makes a sentence of the reason: "no space left" becomes "No space left."
    if (why[0] >= 'a' && why[0] <= 'z') why[0] = char(why[0] - 'a' + 'A');
    return AnsiString(why + ".");
}

}  // namespace zv_classes

// ---- TFileRewriteLock -------------------------------------------------------------------
TFileRewriteLock::TFileRewriteLock(const AnsiString& fileName)
    : lock_(std::make_unique<TFileLock>(zv_classes::RewriteTarget(ResolvePath(fileName)))) {}
// Defined here, where TFileLock is a complete type, as unique_ptr needs in order to delete it.
TFileRewriteLock::~TFileRewriteLock() = default;
// A lock that could not be taken at all refuses the write as well: never a rewrite unlocked.
bool TFileRewriteLock::Busy() const { return !lock_->Locked(); }

// ---- TStream ----------------------------------------------------------------------------
Int64 TStream::Size() {
    // Measured by seeking to the end and back, so the stream must be seekable; the caller's
    // position is restored.
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(Int64 newSize) {}

void TStream::ReadBuffer(void* buffer, Int64 count) {
    // A short read raises, but the bytes that did arrive are already in the buffer and the
    // position has moved.
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

Int64 TStream::CopyFrom(TStream* source, Int64 count) {
    // Zero means the whole source from its beginning; any other count copies from the source's
    // current position.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    if (count < 0) throw EReadError("Stream read error");
    const Int64 result = count;
    // At most 61440 bytes are held at a time: 150000 bytes go as 61440, 61440 and 27120.
    std::vector<char> buffer(std::size_t(std::min<Int64>(count, 0xF000)));
    while (count > 0) {
        Int64 n = std::min<Int64>(count, Int64(buffer.size()));
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return result;
}

// ---- TMemoryStream ----------------------------------------------------------------------
Int64 TMemoryStream::Read(void* buffer, Int64 count) {
    // Seek does not limit the position, so a negative one is caught here and one past the end
    // gives n <= 0. With 10 bytes and position 8, asking for 5 returns 2.
    if (pos_ < 0 || count <= 0) return 0;
    Int64 n = std::min(count, Size() - pos_);
    if (n <= 0) return 0;
    std::memcpy(buffer, data_.data() + pos_, std::size_t(n));
    pos_ += n;
    return n;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
    if (pos_ < 0 || count <= 0) return 0;
    // A position near the top of the 64-bit range: the end would wrap and the copy land
    // outside the block.
    if (count > INT64_MAX - pos_) return 0;
    // With 4 bytes and position 10, writing 2 makes the size 12 and bytes 4 to 9 zero.
    Int64 end = pos_ + count;
    if (end > Size()) {
        // Grow geometrically so that many small writes stay linear; a gap left by a seek
        // past the end reads as zeros.
        if (std::size_t(end) > data_.capacity())
            data_.reserve(std::max<std::size_t>(std::size_t(end), data_.capacity() * 2));
        data_.resize(std::size_t(end), 0);
    }
    std::memcpy(data_.data() + pos_, buffer, std::size_t(count));
    pos_ = end;
    return count;
}

// The position may land outside the data; Read and Write deal with that, and Write can then extend
// the block.
Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
    switch (origin) {
        case soBeginning: pos_ = offset; break;
        case soCurrent: pos_ += offset; break;
        case soEnd: pos_ = Size() + offset; break;
    }
    return pos_;
}

void TMemoryStream::SetSize(Int64 newSize) {
    if (newSize < 0) newSize = 0;
    data_.resize(std::size_t(newSize), 0);
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    if (pos_ > newSize) pos_ = newSize;
}

void TMemoryStream::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream* s) {
    s->SetPosition(0);
    Int64 count = s->Size();
    // The old contents are given up before reading, so a source that fails midway does not leave
    // them intact.
    SetSize(count);
    if (count != 0) s->ReadBuffer(data_.data(), count);
    pos_ = 0;
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TMemoryStream::SaveToStream(TStream* s) {
    // Writes the whole block whatever the current position, which is not moved.
    if (!data_.empty()) s->WriteBuffer(data_.data(), Size());
}

void TMemoryStream::SaveToFile(const AnsiString& fileName) {
    std::string unmade;
    // Goes through the replacing write rather than a TFileStream, which would cut the old file
    // before the new bytes were written.
    int err = zv_classes::WriteFileReplacing(
        ResolvePath(fileName), std::string(data_.begin(), data_.end()), &unmade);
    if (err != 0)
        RaiseFmt<EFCreateError>("Cannot create file \"%s\". %s", ExpandFileName(fileName),
                                zv_classes::WriteFailure(err, unmade));
}

// ---- TFileStream ------------------------------------------------------------------------
TFileStream::TFileStream(const AnsiString& fileName, Word mode) : fileName_(fileName) {
    std::string path = ResolvePath(fileName);
    if (mode == fmCreate) {
        // A link another user planted in a shared folder is not followed to cut its file.
        std::string target;
        // A refused link and a failed open share the report below: err holds the reason and fd_ is
        // still negative.
        int err = FollowLinks(path, target);
        if (err == 0) {
            fd_ = ::open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd_ < 0) err = errno;
        }
        if (fd_ < 0)
            RaiseFmt<EFCreateError>("Cannot create file \"%s\". %s", ExpandFileName(fileName),
                                    SysErrorMessage(err));
        return;
    }
    int flags = O_CLOEXEC;
    // The low two bits choose the access, so the share flags in mode play no part here.
    switch (mode & 3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
    }
    // A FIFO or a device put under the name is refused, never waited on.
    fd_ = ::open(path.c_str(), flags | O_NONBLOCK);
    // Saved at once because later calls may change errno; it counts only when the open failed.
    int err = errno;
    if (fd_ >= 0) {
        // Opening a folder succeeds on Linux but cannot be read as a file.
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && !S_ISREG(st.st_mode)) {
            err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd_);
            // The descriptor is closed by hand above, since the destructor does not run when a
            // constructor throws.
            fd_ = -1;
        }
    }
    if (fd_ < 0)
        RaiseFmt<EFOpenError>("Cannot open file \"%s\". %s", ExpandFileName(fileName),
                              SysErrorMessage(err));
}

TFileStream::~TFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

Int64 TFileStream::Read(void* buffer, Int64 count) {
    Int64 done = 0;
    char* p = static_cast<char*>(buffer);
    // A single read may return less than asked, so it repeats until count is reached, the file
    // ends or an error occurs. Interrupted calls are retried. An error after some data shows as a
    // short count, which ReadBuffer turns into an exception.
    while (done < count) {
        ssize_t n = ::read(fd_, p + done, std::size_t(std::min<Int64>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

Int64 TFileStream::Write(const void* buffer, Int64 count) {
    Int64 done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
        // Each call is limited to 1 GiB and continues where the last one stopped.
        ssize_t n = ::write(fd_, p + done, std::size_t(std::min<Int64>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin) {
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    // Gives -1 when lseek fails, leaving the position where it was.
    return Int64(::lseek(fd_, off_t(offset), whence));
}

void TFileStream::SetSize(Int64 newSize) {
    // Leaves the position at the new end; bytes added by growing read as zeros.
    Seek(newSize, soBeginning);
    if (::ftruncate(fd_, off_t(newSize)) != 0)
        throw EOSError(Format("System Error. Code: %d.\n%s", errno, SysErrorMessage(errno)));
}

// ---- TStringStream ----------------------------------------------------------------------
Int64 TStringStream::Read(void* buffer, Int64 count) {
    // No test for a negative position is needed as in TMemoryStream, because the methods here keep
    // it between 0 and the size.
    Int64 n = std::min(count, Int64(data_.size()) - pos_);
    if (n <= 0) return 0;
    std::memcpy(buffer, data_.data() + pos_, std::size_t(n));
    pos_ += n;
    return n;
}

Int64 TStringStream::Write(const void* buffer, Int64 count) {
    if (count <= 0) return 0;
    Int64 end = pos_ + count;
    if (end > Int64(data_.size())) data_.resize(std::size_t(end));
    std::memcpy(data_.data() + pos_, buffer, std::size_t(count));
    pos_ = end;
    return count;
}

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin) {
    const Int64 size = Int64(data_.size());
    Int64 p = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : size + offset;
    // With 5 bytes, seeking 3 past the end gives 5 and seeking to -2 gives 0. Write therefore
    // leaves no gap, and substr in ReadString gets a valid start.
    pos_ = std::clamp<Int64>(p, 0, size);
    return pos_;
}

void TStringStream::SetSize(Int64 newSize) {
    data_.resize(std::size_t(std::max<Int64>(0, newSize)));
    if (pos_ > Int64(data_.size())) pos_ = Int64(data_.size());
}

AnsiString TStringStream::ReadString(Int64 count) {
    // Asking for more than is left returns the rest, and a negative count returns an empty string.
    Int64 n = std::max<Int64>(0, std::min(count, Int64(data_.size()) - pos_));
    AnsiString r = data_.substr(std::size_t(pos_), std::size_t(n));
    pos_ += n;
    return r;
}

// Writes the bare bytes at the current position, with no length or terminator.
void TStringStream::WriteString(const AnsiString& s) { Write(s.data(), Int64(s.size())); }
