#pragma once
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

namespace duplora {

// An account made for a test.
struct ScratchUser {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Two accounts made for a test, as root: the user whose files are at stake and another user
// who shares folders with them. Both go again, with their groups, when the object does.
// Without root, or without useradd, nothing is made and reason says why.
class ScratchUsers {
public:
    ScratchUsers() {
        if (::geteuid() != 0) {
            reason_ = "making two users for the case needs root";
            return;
        }
        const std::string stem = "dpl" + std::to_string(::getpid());
        if (!make(stem + "u", user_) || !make(stem + "o", other_))
            reason_ = "useradd could not make the users for the case";
    }
    ~ScratchUsers() {
        for (const ScratchUser* made : {&user_, &other_})
            if (!made->name.empty())
                run("userdel " + made->name);
    }
    ScratchUsers(const ScratchUsers&) = delete;
    ScratchUsers& operator=(const ScratchUsers&) = delete;

    bool ready() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const ScratchUser& user() const { return user_; }
    const ScratchUser& other() const { return other_; }

private:
    static bool run(const std::string& command) {
        // Another test may hold the account files' lock for a moment.
        for (int tries = 0; tries < 50; ++tries) {
            if (std::system((command + " >/dev/null 2>&1").c_str()) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds{50});
        }
        return false;
    }
    static bool make(const std::string& name, ScratchUser& made) {
        if (!run("useradd --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin " +
                 name))
            return false;
        const passwd* entry = ::getpwnam(name.c_str());
        if (entry == nullptr)
            return false;
        made = ScratchUser{name, entry->pw_uid, entry->pw_gid};
        return true;
    }

    ScratchUser user_;
    ScratchUser other_;
    std::string reason_;
};

// Acts as a user (effective ids and no other groups) for as long as it lives, then as root
// again.
class ActingAs {
public:
    explicit ActingAs(const ScratchUser& user) {
        const int count = ::getgroups(0, nullptr);
        groups_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        if (count > 0 && ::getgroups(count, groups_.data()) != count)
            groups_.clear();
        ready_ =
            ::setgroups(0, nullptr) == 0 && ::setegid(user.gid) == 0 && ::seteuid(user.uid) == 0;
    }
    ~ActingAs() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0 ||
            ::setgroups(groups_.size(), groups_.data()) != 0)
            std::abort();
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;
    bool ready() const { return ready_; }

private:
    std::vector<gid_t> groups_;
    bool ready_ = false;
};

}  // namespace duplora
