#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include "core/Error.h"
#include "files/FileName.h"
#include "files/LinkGuard.h"
#include "files/SignalCleanup.h"

namespace duplora {

// Whether a replaced file's old content is kept beside it as NAME~ (one generation, made only
// when the new content differs).
enum class Backup { None, Kept };

// Who makes a committed file's content and its rename last: the commit, with a flush of the
// file and of its folder; or the caller, who has synced the staged file's file system since
// stage and flushes its folder after the commit, so that many files cost one sync.
enum class Durability { FlushedHere, SyncedByCaller };

// What a commit did about NAME~: as asked, or nothing since the old NAME~ is another user's
// (neither the user's nor the file's owner's), which is left untouched and unread.
enum class BackupOutcome { AsAsked, AnotherUsersLeft };

// A file whose whole content is replaced when it is committed, and never left half written.
// What the name is stays: a symbolic link (dangling or not) is followed and its target
// replaced, except another user's link in a shared folder, as the last name or as a folder
// on the way (ForeignLink, see LinkGuard.h); an existing file
// keeps its owner, group and mode. The new content goes to a temporary file in the target's
// directory, flushed to the disk and renamed over the target; where a rename would change
// the file (the directory may not be written, the file has other hard links, its owner
// cannot be given to a new file) it is written in place, after room for all of it has been
// made sure of. Only plain files are written: a directory, device, pipe or socket is refused
// with 75. Once the links are followed, everything is done through the target's folder,
// never again by its path, and the target itself is opened without following a link, so
// that no link put in place meanwhile is followed.
class ReplacingFile {
public:
    // Finds the target and checks that it may be written, with the numbered errors of an open
    // (52 empty name, 64 unacceptable, 76 missing directory, 75 refused access, ...), without
    // waiting for anything. Nothing on the disk changes before commit.
    // The form is always said: the program's prompts give typed names, a command line
    // gives names as the system spells them.
    ReplacingFile(const std::string& name, NameForm form, Backup backup = Backup::None);
    // Without a commit: the old file stays as it was, the temporary file goes.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Adds bytes to the new content (held until commit).
    void write(std::string_view bytes);
    // Adds bytes to the new content, written to the temporary file as they come so that a
    // long content is not held whole; where the file is written in place or its old content
    // is kept as NAME~, they are held until commit as by write. 61 for a full disk, 57 for an
    // I/O error; the old file stays as it was.
    void writeThrough(std::string_view bytes);
    // Writes the content so far to the temporary file without flushing it, where the file is
    // replaced by a rename and keeps no NAME~; elsewhere nothing: the commit then flushes
    // as it always does. 61 for a full disk, 57 for an I/O error.
    void stage();
    // Whether stage wrote the content to a temporary file, and that file's file system.
    bool staged() const { return staged_; }
    dev_t stagedDevice() const { return stagedDevice_; }
    // Flushes everything written to the staged file's file system (syncfs): 57 when it
    // cannot.
    void syncStaged();
    // Puts the new content in place: 61 for a full disk, 57 for an I/O error; on a failure
    // the old file is left exactly as it was. NAME~ is only ever a new file renamed over the
    // old one, never written into. With SyncedByCaller, a staged file is renamed without a
    // flush of its own; the caller then calls syncFolder.
    BackupOutcome commit(Durability durability = Durability::FlushedHere);
    // Flushes the file system of the file's folder (syncfs), making the renames into every
    // folder on it last: 57 when it cannot.
    void syncFolder();

private:
    void openTarget();
    void release();
    void openTemporary();
    void openInPlace();
    BackupOutcome keepBackup();
    void commitByRename(Durability durability);
    void commitInPlace();
    void discardTemporary();

    // The name as followed, for the numbered errors.
    std::string target_;
    // The target's folder, held open, and the target's name in it.
    int folderFd_ = -1;
    std::string base_;
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    mode_t mode_ = 0;
    off_t oldSize_ = 0;
    Backup backup_;
    // The new content, or where it is written through, its part not yet written.
    std::string content_;
    // Whether some of the new content is in the temporary file already.
    bool writtenThrough_ = false;
    // The temporary file's name in the folder, and its place among the files a signal's
    // handler removes.
    std::string temporaryName_;
    TemporaryFileEntry temporaryEntry_;
    int fd_ = -1;
    bool inPlace_ = false;
    bool staged_ = false;
    dev_t stagedDevice_ = 0;
};

// For the command-line tools' message on a failed replace: ": 'NAME' is another user's
// symbolic link ..." for a ForeignLink, the name escaped; else empty.
std::string foreignLinkText(const Error& error);

// Writes bytes as the whole new content of the named file, as ReplacingFile does.
BackupOutcome replaceFile(const std::string& name, std::string_view bytes, NameForm form,
                          Backup backup = Backup::None);

}  // namespace duplora
