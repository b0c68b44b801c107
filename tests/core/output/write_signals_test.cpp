#include "core/output/write_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// What a child process that wrote past the file-size limit and into a pipe without a
// reader, on its main thread with no guard of its own, came to: its exit code, or the
// signal that ended it.
std::string outcomeOfFailedWrites(bool quieted)
{
    const pid_t child = fork();
    if (child == 0) {
        if (quieted)
            quietWriteSignals();
        char path[] = "/tmp/quillet-write-signals-XXXXXX";
        const int file = mkstemp(path);
        unlink(path);
        const rlimit small{4096, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string bytes(8192, 'x');
        const bool tooLarge = write(file, bytes.data(), bytes.size()) == 4096 &&
                              write(file, bytes.data(), bytes.size()) < 0 && errno == EFBIG;
        int ends[2];
        const bool piped = pipe(ends) == 0 && close(ends[0]) == 0;
        const bool broken = piped && write(ends[1], "x", 1) < 0 && errno == EPIPE;
        _exit(tooLarge && broken ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

} // namespace

TEST(WriteSignals, FailedWritesReturnTheirErrorsInsteadOfEndingTheProcess)
{
    EXPECT_EQ(outcomeOfFailedWrites(true), "exit 0");
    // Without them the first write past the limit ends the process.
    EXPECT_EQ(outcomeOfFailedWrites(false), "ended by signal " + std::to_string(SIGXFSZ));
}
