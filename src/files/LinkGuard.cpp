/*
 * Walks a path one name at a time, following links itself instead of leaving them to the system,
 * so that each link's owner can be checked first. Names come off the front of a queue: a folder is
 * opened and becomes the current one, while a link's target goes back into the queue in its place.
 * Each lookup is relative to the held folder's descriptor, so renaming a folder already passed
 * does not redirect the walk. The result is the last folder reached and, for a file, the name left
 * to open in it.
 */
#include "files/LinkGuard.h"

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace duplora {
namespace {

// Links followed before the path counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;

// File leaves the last name unopened, Folder enters every name, and MadeFolder also creates those
// that are missing.
enum class WalkEnd { File, Folder, MadeFolder };

// The leading slash is dropped and empty names are kept: "/a//b/" gives "a", "", "b", "". There is
// at least one name even for an empty path, which the walk relies on.
std::deque<std::string> namesOf(const std::string& path) {
    std::deque<std::string> names;
    std::size_t start = path.starts_with('/') ? 1 : 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        names.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos)
            return names;
        start = slash + 1;
    }
}

int openRoot(bool absolute) {
    // O_PATH needs no read permission on the folder, yet the descriptor serves as a base for the
    // lookups and for fstat.
    const int fd = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    return fd;
}

// The system's rule for following a link: in a sticky folder that everyone may write, only
// the user's own links and those of the folder's owner.
void checkLinkMayBeFollowed(int folderFd, const struct stat& link, const std::string& spelled) {
    if (link.st_uid == ::geteuid())
        return;
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0)
        throwErrno(errno);
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    // Both bits must be set for the rule to apply. In a folder of mode 1777 owned by root, root's
    // links are followed and another user's are refused; with mode 0755 any link is followed.
    if ((folder.st_mode & kShared) != kShared || folder.st_uid == link.st_uid)
        return;
    throw ForeignLink(spelled);
}

class PathWalk {
public:
    PathWalk(const std::string& path, WalkEnd end)
        : end_(end), names_(namesOf(path)), folder_(openRoot(path.starts_with('/'))),
          spelled_(path.starts_with('/') ? "/" : "") {}

    // Walks to the end: the folder, and for a file the last name.
    WritePlace run() {
        while (!names_.empty()) {
            std::string name = std::move(names_.front());
            names_.pop_front();
            const bool last = names_.empty();
            if (end_ == WalkEnd::File && last) {
                if (finishAt(name))
                    return WritePlace{std::move(folder_), name, spelledWith(name)};
                // The link's target has just put at least one name in the queue, so the loop goes
                // on and its last name is tried as the file.
                continue;
            }
            if (name.empty() || name == ".")
                continue;
            enter(name);
        }
        // Only folder walks get here, since a file walk returns from inside the loop.
        return WritePlace{std::move(folder_), std::string(), spelled_};
    }

private:
    // The last name of a file: true when it is the place; a link is spliced in instead.
    bool finishAt(const std::string& name) {
        // These can never be links. A path such as "out/" ends here with an empty name.
        if (name.empty() || name == "." || name == "..")
            return true;
        struct stat status {};
        if (::fstatat(folder_.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // A file that does not exist yet is a valid place to write.
            if (errno == ENOENT)
                return true;
            throwErrno(errno);
        }
        if (!S_ISLNK(status.st_mode))
            return true;
        follow(name, status);
        return false;
    }

    void enter(const std::string& name) {
        struct stat status {};
        if (::fstatat(folder_.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            const int failure = errno;
            if (failure == ENOENT && end_ == WalkEnd::MadeFolder) {
                // EEXIST means someone else made the name in the meantime. Either way it is looked
                // at again, since it may be a link or a plain file.
                if (::mkdirat(folder_.fd(), name.c_str(), 0777) != 0 && errno != EEXIST)
                    throwErrno(errno);
                return retry(name);
            }
            throw Error(failure == ENOENT ? ErrorNumber::PathNotFound : errorFromErrno(failure));
        }
        if (S_ISLNK(status.st_mode))
            return follow(name, status);
        if (!S_ISDIR(status.st_mode))
            throw Error(end_ == WalkEnd::File ? ErrorNumber::PathNotFound
                                              : ErrorNumber::PathFileAccessError);
        // O_NOFOLLOW makes the open fail if the name has become a link since fstatat, so that no
        // link slips past the ownership check.
        const int fd =
            ::openat(folder_.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // A link put in its place since it was looked at is looked at again.
            if (errno == ENOTDIR || errno == ELOOP)
                return retry(name);
            throwErrno(errno);
        }
        folder_ = HeldFolder(fd);
        spelled_.append(name);
        spelled_.push_back('/');
    }

    std::string spelledWith(const std::string& name) const {
        std::string spelled = spelled_;
        spelled.append(name);
        return spelled;
    }

    void retry(const std::string& name) {
        countStep();
        names_.push_front(name);
    }

    void countStep() {
        // Links and retries share this count, so a loop of links or a name that keeps changing
        // ends in ELOOP at step 41.
        if (++steps_ > kMaxLinks)
            throwErrno(ELOOP);
    }

    // The link's target takes the link's place in the names still to walk.
    void follow(const std::string& name, const struct stat& status) {
        checkLinkMayBeFollowed(folder_.fd(), status, spelledWith(name));
        countStep();
        // Some file systems report size 0 for a link, so 255 is assumed then.
        std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                           '\0');
        const ssize_t length =
            ::readlinkat(folder_.fd(), name.c_str(), target.data(), target.size());
        if (length < 0)
            throwErrno(errno);
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            throw Error(ErrorNumber::FileNotFound);
        std::deque<std::string> names = namesOf(target);
        // With "b/c" still to walk, a target of "../x" makes the queue "..", "x", "b", "c". A
        // relative target continues from the current folder, which is the one holding the link.
        names_.insert(names_.begin(), names.begin(), names.end());
        if (target.starts_with('/')) {
            folder_ = HeldFolder(openRoot(true));
            spelled_.assign(1, '/');
        }
    }

    WalkEnd end_;
    std::deque<std::string> names_;
    HeldFolder folder_;
    std::string spelled_;
    int steps_ = 0;
};

}  // namespace

HeldFolder::~HeldFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it goes on
    // holding.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        // The source is left with -1, so that its destructor does not close the descriptor handed
        // over.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

WritePlace followForWriting(const std::string& path) {
    return PathWalk(path, WalkEnd::File).run();
}

HeldFolder openFolderForWriting(const std::string& path) {
    return std::move(PathWalk(path, WalkEnd::Folder).run().folder);
}

HeldFolder makeFoldersForWriting(const std::string& path) {
    return std::move(PathWalk(path, WalkEnd::MadeFolder).run().folder);
}

}  // namespace duplora
