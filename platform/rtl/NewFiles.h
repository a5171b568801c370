#pragma once
// Files the program makes, made as any program of the system makes them: the umask and the
// folder's default ACL decide who may use a new file, a setgid folder gives it its group, and
// a file written anew over an old one keeps the old one's owner, group, mode and ACL.
#include <sys/types.h>

#include <cstddef>
#include <string>

// The permissions open(O_CREAT, 0666) gives a new file named file: those its folder's default
// ACL lets through where the folder has one (the umask then plays no part), else 0666 less the
// process's umask.
mode_t NewFileMode(const std::string& file);

// Writes the whole of target (native, links resolved). An existing file is replaced keeping
// its owner, group, mode and ACL, or, where this account cannot give a new file those (another
// account's file) or the folder takes no new file, rewritten in place under its lock and an
// undo journal; a read-only file or a folder refuses (EACCES, EISDIR). A new file gets
// NewFileMode. replace false keeps an existing file and returns EEXIST. Returns 0 or the
// errno of the failure; unmade as tempfile::Write gives it.
int WriteWholeFile(const std::string& target, const char* data, std::size_t size, bool replace,
                   std::string* unmade = nullptr);
