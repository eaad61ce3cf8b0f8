#pragma once
#include <string>
#include <utility>

#include "core/Error.h"

namespace duplora {

// A symbolic link on the way to a file or folder that another user (neither the user nor the
// owner of the folder the link is in) has in a sticky folder that everyone may write, as
// /tmp: anyone may plant such a link to turn a write onto someone else's file or into their
// folder, so it is not followed, as the system itself follows none of them. Error 75, as the
// system's refusal.
class ForeignLink : public Error {
public:
    explicit ForeignLink(std::string link)
        : Error(ErrorNumber::PathFileAccessError), link_(std::move(link)) {}
    // The link's name as the system spells it.
    const std::string& link() const { return link_; }

private:
    std::string link_;
};

// A folder held open (O_PATH) by its descriptor, closed with the object.
class HeldFolder {
public:
    HeldFolder() = default;
    explicit HeldFolder(int fd) : fd_(fd) {}
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    int fd() const { return fd_; }
    // Gives the descriptor away.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

// Where a name to be written leads: the folder it ends in, held, and its last name there.
struct WritePlace {
    HeldFolder folder;
    // The last name of the path, after its links; empty for a path that ends in "/".
    std::string name;
    // The path as followed, for messages: the folders walked and the name.
    std::string spelled;
};

// The names of a path are walked one by one from the current folder (or "/"), each folder
// opened without following a link, and every symbolic link met on the way, in a folder of
// the path or as its last name, is followed only as the system's rule for sticky folders
// allows (ForeignLink otherwise). Nothing is done by the path again afterwards, so that a
// link put in place of a folder meanwhile is not followed. The numbered errors of an open:
// 76 for a missing folder, 75 for a refused one.

// The folder a file of that name is written into, and the file's name in it: a link as the
// last name is followed too (a dangling one to the name its target would have).
WritePlace followForWriting(const std::string& path);

// The folder the path names, held.
HeldFolder openFolderForWriting(const std::string& path);

// The folder the path names, made where it or a folder on the way is missing (mode 0777 less
// the umask), as mkdir -p does. 75 when a name on the way is not a folder.
HeldFolder makeFoldersForWriting(const std::string& path);

}  // namespace duplora
