#include "core/output/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

sigset_t onlySigpipe()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

} // namespace

SigpipeHeldBack::SigpipeHeldBack()
{
    const sigset_t sigpipe = onlySigpipe();
    pthread_sigmask(SIG_BLOCK, &sigpipe, &before_);
}

SigpipeHeldBack::~SigpipeHeldBack()
{
    // Where the thread held it back already, a pending signal is its owner's to handle.
    if (sigismember(&before_, SIGPIPE))
        return;
    const sigset_t sigpipe = onlySigpipe();
    const timespec noWait{};
    while (sigtimedwait(&sigpipe, nullptr, &noWait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

OutputFile::OutputFile(const std::string &path, const FileMessages &messages) : messages_(messages)
{
    // O_NONBLOCK only for opening, where a pipe without a reader would otherwise wait for
    // one for good; the writes then wait as usual, so a slow reader gets everything.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        throw FileError(messages_.cannotCreate(path, errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
        const int error = errno;
        ::close(fd);
        throw FileError(messages_.cannotCreate(path, error));
    }
}

void OutputFile::write(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        throw FileError(messages_.cannotWrite(errno));
}

void OutputFile::close()
{
    // Buffered bytes reach the file only now, so a full disk may show up only here.
    if (std::fclose(file_.release()) != 0)
        throw FileError(messages_.cannotWrite(errno));
}
