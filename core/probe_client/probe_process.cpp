#include "core/probe_client/probe_process.h"

#include "core/probe/whole_write.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ProbeProcess::ProbeProcess(const std::string &program)
{
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error_ = errno;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so the probe gets its end as 0 and 1 alone.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    char *const arguments[] = {const_cast<char *>(program.c_str()), nullptr};
    char *const environment[] = {nullptr};
    error_ = posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environment);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (error_ != 0) {
        close(ends[0]);
        pid_ = -1;
        return;
    }
    channel_ = ends[0];
}

ProbeProcess::~ProbeProcess()
{
    if (channel_ >= 0)
        close(channel_);
    if (pid_ > 0 && !reaped_) {
        kill();
        waitForEnd();
    }
}

bool ProbeProcess::send(std::string_view bytes)
{
    return writeWhole(channel_, bytes);
}

void ProbeProcess::closeInput()
{
    shutdown(channel_, SHUT_WR);
}

bool ProbeProcess::waitReadable(int timeoutMs)
{
    pollfd watched{channel_, POLLIN, 0};
    return poll(&watched, 1, timeoutMs) > 0;
}

ssize_t ProbeProcess::receive(char *buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = recv(channel_, buffer, size, MSG_DONTWAIT);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        // A reset connection is the end of the stream as well.
        return errno == EAGAIN || errno == EWOULDBLOCK ? -1 : 0;
    }
}

void ProbeProcess::kill()
{
    if (pid_ > 0 && !reaped_)
        ::kill(pid_, SIGKILL);
}

std::string ProbeProcess::waitForEnd()
{
    if (pid_ <= 0 || reaped_)
        return {};
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? std::string()
                                        : "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    return "ended";
}
