#include "bench/child_process.h"

#include "bench/stopwatch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace {

[[noreturn]] void execChild(const std::vector<std::string> &command, int outFd, bool quiet)
{
    dup2(outFd, STDOUT_FILENO);
    if (quiet)
        dup2(outFd, STDERR_FILENO);
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

} // namespace

ChildOutcome runChild(const std::vector<std::string> &command, bool keepOutput)
{
    ChildOutcome outcome;
    int pipeFds[2] = {-1, -1};
    const int outFd = keepOutput ? (pipe2(pipeFds, O_CLOEXEC) == 0 ? pipeFds[1] : -1)
                                 : open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (outFd < 0)
        return outcome;

    const Stopwatch stopwatch;
    const pid_t pid = fork();
    if (pid == 0)
        execChild(command, outFd, !keepOutput);
    close(outFd);
    if (pid < 0) {
        if (keepOutput)
            close(pipeFds[0]);
        return outcome;
    }
    if (keepOutput) {
        std::array<char, 4096> chunk{};
        ssize_t got = 0;
        while ((got = read(pipeFds[0], chunk.data(), chunk.size())) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            outcome.output.append(chunk.data(), static_cast<std::size_t>(got));
        }
        close(pipeFds[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.seconds = stopwatch.seconds();
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}
