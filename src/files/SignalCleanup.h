#pragma once
#include <csignal>
#include <string>

namespace duplora {

// The temporary files a replace writes beside its target (.duplora-XXXXXX) are removed when
// the process is ended by SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
// SIGXCPU or SIGXFSZ, once the tool has asked for it:
// the handler only unlinks them (through the folders held open, with calls safe in a
// handler) and then ends the process by the same signal, so that its exit status says which.
// The table of those files is the program's one shared state besides the terminal's hook,
// since a signal handler can reach nothing else.

// Installs the handlers; the command-line tools call it as they start.
void removeTemporaryFilesOnSignals();

// A place in the table, held by the writer of one temporary file for as long as the file
// exists under its temporary name.
class TemporaryFileEntry {
public:
    TemporaryFileEntry() = default;
    ~TemporaryFileEntry() { forget(); }
    TemporaryFileEntry(const TemporaryFileEntry&) = delete;
    TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

    // A file is about to be made in the folder (held open by the caller): until made, the
    // signals above are blocked in this thread, and a handler in another thread waits for
    // the name.
    void begin(int folderFd);
    // The file now has that name (at most 31 bytes), or was not made (empty).
    void made(const std::string& name);
    // The file has its final name or is gone: no handler removes it any more.
    void forget();

private:
    int slot_ = -1;
    bool blocked_ = false;
    sigset_t previous_{};
};

}  // namespace duplora
