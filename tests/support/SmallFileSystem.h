#pragma once
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace duplora {

// A file system of a few pages, mounted for one test and taken away after it. Mounting needs
// root; a test asks mounted() and skips, saying why, when it could not be done.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& folder) : folder_(folder) {
        ::mkdir(folder.c_str(), 0755);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64") == 0;
        if (!mounted_)
            failure_ = errno;
    }
    ~SmallFileSystem() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    int failure() const { return failure_; }

    // Writes a file until no byte more fits.
    void fill(const std::string& name) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        EXPECT_EQ(ENOSPC, errno);
        ::close(fd);
    }

private:
    std::string folder_;
    bool mounted_ = false;
    int failure_ = 0;
};

}  // namespace duplora
