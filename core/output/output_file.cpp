#include "core/output/output_file.h"

#include "core/output/write_cancel.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

namespace {

// Large enough that a big export makes few system calls, small enough that a cancel is
// seen soon on a slow disk.
constexpr std::size_t BufferSize = 64 * 1024;

constexpr std::array WriteSignals = {SIGPIPE, SIGXFSZ};

sigset_t writeSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : WriteSignals)
        sigaddset(&set, signal);
    return set;
}

bool isNamedPipe(const std::string &path)
{
    struct stat status
    {};
    return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

WriteSignalsHeldBack::WriteSignalsHeldBack()
{
    const sigset_t signals = writeSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &before_);
}

WriteSignalsHeldBack::~WriteSignalsHeldBack()
{
    // Where the thread held a signal back already, a pending one is its owner's to handle.
    sigset_t ours;
    sigemptyset(&ours);
    for (const int signal : WriteSignals) {
        if (!sigismember(&before_, signal))
            sigaddset(&ours, signal);
    }
    const timespec noWait{};
    while (sigtimedwait(&ours, nullptr, &noWait) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

OutputFile::OutputFile(const std::string &path, const FileMessages &messages,
                       const WriteCancel *cancel)
    : messages_(messages), cancel_(cancel)
{
    // O_NONBLOCK, so that a pipe without a reader fails at once instead of waiting for one
    // for good, and so that a slow reader is waited for in poll, where a cancel reaches us.
    // Regular files ignore it.
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor_ < 0) {
        const int error = errno;
        // ENXIO is also what a socket or a device without its hardware gives; those keep
        // the system's own description.
        if (error == ENXIO && isNamedPipe(path))
            throw FileError(messages_.pipeWithoutReader(path));
        throw FileError(messages_.cannotCreate(path, error));
    }
    buffer_.reserve(BufferSize);
}

OutputFile::~OutputFile()
{
    // Reached without close() only on a failure or a cancel: what is still buffered is
    // dropped, what was written stays.
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void OutputFile::write(std::string_view bytes)
{
    if (buffer_.size() + bytes.size() <= BufferSize) {
        buffer_.append(bytes);
        return;
    }
    writeOut(buffer_);
    buffer_.clear();
    if (bytes.size() >= BufferSize)
        writeOut(bytes);
    else
        buffer_.append(bytes);
}

void OutputFile::close()
{
    writeOut(buffer_);
    buffer_.clear();
    const int descriptor = descriptor_;
    descriptor_ = -1;
    // A network file system may report a failed write only here.
    if (::close(descriptor) != 0 && errno != EINTR)
        throw FileError(messages_.cannotWrite(errno));
}

void OutputFile::writeOut(std::string_view bytes)
{
    while (!bytes.empty()) {
        throwIfCancelled();
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waitUntilWritable();
            continue;
        }
        throw FileError(messages_.cannotWrite(written < 0 ? errno : EIO));
    }
}

void OutputFile::waitUntilWritable()
{
    const int cancelDescriptor = cancel_ ? cancel_->descriptor() : -1;
    std::array<pollfd, 2> waits{{{descriptor_, POLLOUT, 0}, {cancelDescriptor, POLLIN, 0}}};
    // Without a descriptor of its own the cancel is only a flag, looked at now and then.
    const int timeout = cancel_ && cancelDescriptor < 0 ? 200 : -1;
    while (::poll(waits.data(), waits.size(), timeout) < 0 && errno == EINTR) {
    }
    throwIfCancelled();
}

void OutputFile::throwIfCancelled() const
{
    if (cancel_ && cancel_->cancelled())
        throw WriteCancelled();
}
