#pragma once
#include <cstdlib>
#include <unistd.h>

namespace duplora {

// Drops root's power to pass any permission for as long as it lives, as an ordinary user
// has none; for an ordinary user it changes nothing.
class OrdinaryUser {
public:
    OrdinaryUser() {
        if (::geteuid() == 0 && ::seteuid(65534) == 0)
            dropped_ = true;
    }
    ~OrdinaryUser() {
        if (dropped_ && ::seteuid(0) != 0)
            std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    // False when root could not become an ordinary user.
    bool ready() const { return dropped_ || ::geteuid() != 0; }

private:
    bool dropped_ = false;
};

}  // namespace duplora
