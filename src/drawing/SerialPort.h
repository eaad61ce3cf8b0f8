#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

struct termios;

namespace duplora {

// The modem line on which a plotter says that it takes characters now.
class CtsLine {
public:
    virtual ~CtsLine() = default;
    // Whether CTS is on. Asked from the port's sender thread, so it must be safe to call
    // from there.
    virtual bool clearToSend() = 0;
};

// The line settings of the plotter port on attributes: 9600 baud, 7 data bits, space parity
// (a parity bit always 0), 1 stop bit, modem status lines ignored, no flow control by the
// system (the sender waits for CTS itself), raw bytes both ways.
void setPlotterLine(struct termios& attributes);

// A serial port with a plotter on it. Characters are queued and sent by a thread of the port
// while the program goes on, each one only when CTS is on; when CTS does not come within the
// time-out, the sender gives up, drops the queue, and the next write raises error 24. Only
// the seven low bits of a character reach the line.
class SerialPort {
public:
    // Characters that may wait in the queue: a writer gets at most this far ahead of the
    // plotter, so that a check for Esc between rows, and a plotter that never answers,
    // reach the user while the plot is being sent rather than after all of it is queued.
    static constexpr std::size_t kQueueCapacity = 256;

    // Opens device with the plotter settings, DTR on and RTS off, without waiting for or
    // checking any line. A device the machine does not have (or that is no serial device)
    // raises error 68; others the error of their errno. ctsLine replaces the port's own CTS
    // line when given (a pseudo-terminal has no modem lines). interruption, when given, is
    // called every few milliseconds while the program's thread waits for the sender (a full
    // queue, the close); whatever it throws ends the wait at once and passes on, and the
    // port is then released by its destructor without waiting.
    SerialPort(const std::string& device, std::chrono::milliseconds ctsTimeout,
               std::shared_ptr<CtsLine> ctsLine = nullptr,
               std::function<void()> interruption = nullptr);
    // Releases the port at once, dropping what is still queued.
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Queues bytes, waiting while the queue is full. Raises the sender's failure (24 after a
    // CTS time-out) if it has met one.
    void write(std::string_view bytes);
    // Raises the sender's failure, if it has met one, without writing.
    void checkSender();
    // Waits until everything queued is sent (a CTS time-out now only ends the wait), switches
    // DTR and RTS off and releases the port. A failure the sender met before raises its error
    // after the release.
    void close();

private:
    void runSender();
    bool sendOne(char character);
    template <class Ready>
    bool waitFor(Ready ready, std::chrono::steady_clock::time_point deadline);
    // The program's thread waits until ready holds, asking the interruption between looks.
    template <class Ready>
    void waitForSender(std::unique_lock<std::mutex>& lock, Ready ready);
    void release();

    int fd_ = -1;
    std::chrono::milliseconds ctsTimeout_;
    std::shared_ptr<CtsLine> ctsLine_;
    std::function<void()> interruption_;
    // The device sends eight data bits: the sender clears the eighth.
    bool topBitCleared_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<char> queue_;
    // The character at the queue's front is being sent.
    bool sending_ = false;
    // The error number of the sender's failure, 0 while none.
    int failure_ = 0;
    bool stop_ = false;
    std::thread sender_;
};

}  // namespace duplora
