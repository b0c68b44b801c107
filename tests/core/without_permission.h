#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

// Where a test runs work as an ordinary user in a child process.
enum class ChildNetwork
{
    OwnNamespace, // a network namespace of its own, with nothing but loopback
    Shared,       // the test's own network (the lab's client), ping sockets closed meanwhile
};

// Runs work in a child process that is no longer root (nobody), where ping sockets are closed
// to every group, and gives back the text work returned. With a shared network, the ping
// sockets are open again afterwards, as the lab opens them.
inline std::string runWithoutPermission(const std::function<std::string()> &work,
                                        ChildNetwork network = ChildNetwork::OwnNamespace)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string outcome;
        // Flushed before the user changes: a stream that wrote at its end would write as nobody.
        if ((network == ChildNetwork::OwnNamespace && unshare(CLONE_NEWNET) != 0) ||
            !(std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "1 0" << std::flush) ||
            setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            outcome = "cannot drop the permissions";
        } else {
            outcome = work();
        }
        const bool written = write(pipeEnds[1], outcome.data(), outcome.size()) ==
                             static_cast<ssize_t>(outcome.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string outcome;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        outcome.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (network == ChildNetwork::Shared)
        std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "0 2147483647";
    return outcome;
}
