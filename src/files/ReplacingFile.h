#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "files/FileName.h"

namespace duplora {

// Whether a replaced file's old content is kept beside it as NAME~ (one generation, made only
// when the new content differs).
enum class Backup { None, Kept };

// A file whose whole content is replaced when it is committed, and never left half written.
// What the name is stays: a symbolic link (dangling or not) is followed and its target
// replaced; an existing file keeps its owner, group and mode. The new content goes to a
// temporary file in the target's directory, flushed to the disk and renamed over the target;
// where a rename would change the file (the directory may not be written, the file has other
// hard links, its owner cannot be given to a new file) it is written in place, after room
// for all of it has been made sure of. Only plain files are written: a directory, device,
// pipe or socket is refused with 75.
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
    // Puts the new content in place: 61 for a full disk, 57 for an I/O error; on a failure
    // the old file is left exactly as it was.
    void commit();

private:
    void openTemporary();
    void openInPlace();
    void keepBackup();
    void commitByRename();
    void commitInPlace();
    void discardTemporary();

    std::string target_;
    std::string directory_;
    bool exists_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    mode_t mode_ = 0;
    off_t oldSize_ = 0;
    Backup backup_;
    std::string content_;
    std::string temporaryPath_;
    int fd_ = -1;
    bool inPlace_ = false;
};

// Writes bytes as the whole new content of the named file, as ReplacingFile does.
void replaceFile(const std::string& name, std::string_view bytes, NameForm form,
                 Backup backup = Backup::None);

}  // namespace duplora
