#pragma once
// Replacing a whole file at once, for the class layer and the writers that report the
// system's reason of a failure.
#include <string>

#include "platform/rtl/FileLock.h"

namespace zv_classes {

// Writes bytes to a temporary file in the folder of nativePath and renames it over
// nativePath, so that a crash leaves either the old or the new file, never half of one.
// An existing file keeps its owner, group, mode and ACL: where a new file cannot be given
// them (another user's file) or the folder takes no new file, it is rewritten in place
// under its lock and an undo journal (tempfile::WriteInPlace). A symbolic link keeps pointing at the file it
// names, save one that another user planted in a shared folder (FollowLinks): EACCES, and
// the file it names stays as it was. A missing folder is not created. Temporary files of nativePath that a killed
// writer left are removed once the write succeeds. Returns 0, or the errno of the failure;
// unmade as tempfile::Write gives it.
int WriteFileReplacing(const std::string& nativePath, const std::string& bytes, std::string* unmade = nullptr);

// The reason a failed write gives in its message: the system's text, or, where the old bytes
// could not be kept for an in-place write (unmade), the journal's words for why (a folder
// that takes no new file), so that such a refusal is not taken for one of the file written.
AnsiString WriteFailure(int err, const std::string& unmade);

// What a read-modify-write of nativePath locks (TFileLock::TRewrite) so that a second
// process cannot slip its own rewrite in between: the file a write replaces, the one a
// symbolic link names.
TFileLock::TRewrite RewriteTarget(const std::string& nativePath);

}  // namespace zv_classes
