#include "drawing/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "core/Error.h"

namespace duplora {
namespace {

// How often the sender looks at CTS and at the room in the system's output queue while it
// waits for them: there is no event for a change of CTS on every device, and a few
// milliseconds is a few characters at 9600 baud.
constexpr std::chrono::milliseconds kLinePollInterval{2};

// How often a wait of the program's thread asks whether it is to end: a signal takes effect
// within this time.
constexpr std::chrono::milliseconds kInterruptionInterval{10};

// Characters handed to the system ahead of the line: about the UART's own FIFO, so that a
// CTS that goes off stops the output within a few characters.
constexpr int kSystemQueueLimit = 16;

// Errors of an open that mean the machine has no such port.
bool isMissingDevice(int errnoValue) {
    return errnoValue == ENOENT || errnoValue == ENXIO || errnoValue == ENODEV ||
           errnoValue == EIO || errnoValue == ENOTTY || errnoValue == EISDIR;
}

// The CTS line of the port itself. A device without modem lines reports no CTS, so the
// sender never sends blind and the plot ends in a time-out.
class PortCtsLine : public CtsLine {
public:
    explicit PortCtsLine(int fd) : fd_(fd) {}
    bool clearToSend() override {
        int lines = 0;
        return ::ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CTS) != 0;
    }

private:
    int fd_;
};

// Characters the system still holds for the line; 0 where it cannot tell (a pseudo-terminal).
int systemQueueLength(int fd) {
    int length = 0;
    return ::ioctl(fd, TIOCOUTQ, &length) == 0 ? length : 0;
}

bool systemTakesMore(int fd) {
    if (systemQueueLength(fd) >= kSystemQueueLimit)
        return false;
    pollfd entry{fd, POLLOUT, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLOUT) != 0;
}

void setModemLine(int fd, unsigned long request, int line) {
    // A device without modem control lines (a pseudo-terminal) refuses; nothing to switch.
    (void)::ioctl(fd, request, &line);
}

[[noreturn]] void failOpen(int fd, int errnoValue) {
    if (fd >= 0)
        ::close(fd);
    if (isMissingDevice(errnoValue))
        throw Error(ErrorNumber::DeviceUnavailable);
    throwErrno(errnoValue);
}

}  // namespace

void setPlotterLine(struct termios& attributes) {
    ::cfmakeraw(&attributes);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CSTOPB | CRTSCTS | HUPCL);
    attributes.c_cflag |= CS7 | PARENB | CMSPAR | CLOCAL | CREAD;
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    ::cfsetispeed(&attributes, B9600);
    ::cfsetospeed(&attributes, B9600);
}

SerialPort::SerialPort(const std::string& device, std::chrono::milliseconds ctsTimeout,
                       std::shared_ptr<CtsLine> ctsLine, std::function<void()> interruption)
    : ctsTimeout_(ctsTimeout), ctsLine_(std::move(ctsLine)),
      interruption_(std::move(interruption)) {
    if (device.empty() || device.find('\0') != std::string::npos)
        throw Error(ErrorNumber::DeviceUnavailable);
    // Without O_NONBLOCK the open could wait for carrier detect, which the plotter ignores.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        failOpen(-1, errno);
    if (!::isatty(fd))
        failOpen(fd, ENOTTY);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)
        failOpen(fd, errno);
    struct termios attributes {};
    if (::tcgetattr(fd, &attributes) != 0)
        failOpen(fd, errno);
    setPlotterLine(attributes);
    if (::tcsetattr(fd, TCSANOW, &attributes) != 0 && errno != EINVAL)
        failOpen(fd, errno);
    struct termios taken {};
    if (::tcgetattr(fd, &taken) != 0)
        failOpen(fd, errno);
    if ((taken.c_cflag & CSIZE) != CS7 || (taken.c_cflag & PARENB) == 0) {
        // The device keeps eight data bits without parity (a pseudo-terminal does): seven
        // bits with a parity bit that is always 0 are the same frame as eight bits whose top
        // bit is 0, so the sender clears that bit itself.
        attributes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CMSPAR);
        attributes.c_cflag |= CS8;
        if (::tcsetattr(fd, TCSANOW, &attributes) != 0)
            failOpen(fd, errno);
        topBitCleared_ = true;
    }
    setModemLine(fd, TIOCMBIS, TIOCM_DTR);
    setModemLine(fd, TIOCMBIC, TIOCM_RTS);
    fd_ = fd;
    if (!ctsLine_)
        ctsLine_ = std::make_shared<PortCtsLine>(fd_);
    sender_ = std::thread([this] { runSender(); });
}

SerialPort::~SerialPort() {
    if (fd_ >= 0)
        release();
}

void SerialPort::write(std::string_view bytes) {
    std::unique_lock lock(mutex_);
    for (char byte : bytes) {
        waitForSender(lock, [&] { return failure_ != 0 || queue_.size() < kQueueCapacity; });
        if (failure_ != 0)
            throw Error(failure_);
        queue_.push_back(byte);
        changed_.notify_all();
    }
}

void SerialPort::checkSender() {
    std::lock_guard lock(mutex_);
    if (failure_ != 0)
        throw Error(failure_);
}

void SerialPort::close() {
    int failureBefore = 0;
    {
        std::unique_lock lock(mutex_);
        failureBefore = failure_;
        waitForSender(lock, [&] { return failure_ != 0 || (queue_.empty() && !sending_); });
    }
    if (failureBefore == 0) {
        // What the system holds goes out at the line's pace; the wait is bounded as the
        // wait for CTS is.
        const auto deadline = std::chrono::steady_clock::now() + ctsTimeout_;
        std::unique_lock lock(mutex_);
        waitForSender(lock, [&] {
            return systemQueueLength(fd_) == 0 || std::chrono::steady_clock::now() >= deadline;
        });
    }
    release();
    if (failureBefore != 0)
        throw Error(failureBefore);
}

void SerialPort::release() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    if (sender_.joinable())
        sender_.join();
    setModemLine(fd_, TIOCMBIC, TIOCM_DTR | TIOCM_RTS);
    ::close(fd_);
    fd_ = -1;
}

void SerialPort::runSender() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || (!queue_.empty() && failure_ == 0); });
        if (stop_)
            return;
        const char character = queue_.front();
        sending_ = true;
        lock.unlock();
        const bool sent = sendOne(character);
        lock.lock();
        sending_ = false;
        if (stop_)
            return;
        if (sent) {
            queue_.pop_front();
        } else {
            if (failure_ == 0)
                failure_ = static_cast<int>(ErrorNumber::DeviceTimeout);
            queue_.clear();
        }
        changed_.notify_all();
    }
}

template <class Ready>
bool SerialPort::waitFor(Ready ready, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (ready())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(
                lock,
                std::min<std::chrono::steady_clock::duration>(kLinePollInterval, deadline - now),
                [&] { return stop_; }))
            return false;
    }
}

template <class Ready>
void SerialPort::waitForSender(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!ready()) {
        changed_.wait_for(lock, kInterruptionInterval);
        if (interruption_ && !ready()) {
            lock.unlock();
            interruption_();
            lock.lock();
        }
    }
}

// CTS, then room in the system's queue, each within the time-out; then the one character.
bool SerialPort::sendOne(char character) {
    const auto deadline = std::chrono::steady_clock::now() + ctsTimeout_;
    if (!waitFor([&] { return ctsLine_->clearToSend(); }, deadline))
        return false;
    if (!waitFor([&] { return systemTakesMore(fd_); }, deadline))
        return false;
    if (topBitCleared_)
        character = static_cast<char>(character & 0x7F);
    for (;;) {
        ssize_t written = ::write(fd_, &character, 1);
        if (written == 1)
            return true;
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            std::lock_guard lock(mutex_);
            failure_ = static_cast<int>(errorFromErrno(errno));
            return false;
        }
    }
}

}  // namespace duplora
