#pragma once
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/FolderContents.h"
#include "support/ScratchUsers.h"
#include "support/TempDir.h"

namespace duplora {

// A folder everyone may write in and only owners rename in, as /tmp ("shared", root's
// unless said), beside the user's own folder with a file nobody else may touch.
class SharedFolder {
public:
    explicit SharedFolder(const ScratchUsers& users) : users_(users) {
        ::chmod(folder_.path().c_str(), 0755);
        ::mkdir(path("shared").c_str(), 0777);
        ::chmod(path("shared").c_str(), 01777);
        ::mkdir(path("home").c_str(), 0700);
        writeFileBytes(path("home/notes.txt"), "the user's notes");
        ::chmod(path("home/notes.txt").c_str(), 0600);
        for (const char* name : {"home", "home/notes.txt"})
            ::chown(path(name).c_str(), users.user().uid, users.user().gid);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }
    // A symbolic link of the given user's.
    void link(const std::string& target, const std::string& name, const ScratchUser& owner) {
        ASSERT_EQ(0, ::symlink(target.c_str(), path(name).c_str())) << name;
        ASSERT_EQ(0, ::lchown(path(name).c_str(), owner.uid, owner.gid)) << name;
    }
    const ScratchUsers& users() const { return users_; }

private:
    TempDir folder_;
    const ScratchUsers& users_;
};

}  // namespace duplora
