#pragma once

#include <string>
#include <vector>

// What the benchmark works on. Every address is answered or dropped inside the lab.
struct BenchSizes
{
    int runs = 5;
    // Answered by the lab client's own loopback: 256 × 254 = 65,024 addresses.
    std::string sweepFirst = "127.0.0.1";
    std::string sweepLast = "127.0.255.254";
    // The window sweeps from sweepFirst to each of these: 65,024, 260,096 (4 × 65,024) and
    // 1,040,384 (16 × 65,024) addresses. The first is the core sweep's range.
    std::vector<std::string> windowLasts{"127.0.255.254", "127.3.255.254", "127.15.255.254"};
    // Routed to the lab's silent host, which drops them without a word.
    std::string silentFirst = "198.18.2.1";
    std::string silentLast = "198.18.2.20";
    int silentTimeoutMs = 50;
    // 16 × 250 × 250 = 1,000,000 addresses.
    std::string wizardFirst = "10.0.0.1";
    std::string wizardLast = "10.15.249.250";

    // Every figure once on tiny sizes: shows that the benchmark still works, in seconds.
    static BenchSizes smoke()
    {
        BenchSizes sizes;
        sizes.runs = 1;
        sizes.sweepLast = "127.0.0.20";
        sizes.windowLasts = {"127.0.0.20", "127.0.0.80"};
        sizes.silentLast = "198.18.2.2";
        sizes.wizardLast = "10.1.200.250"; // 100,500: still asks first and fills in steps
        return sizes;
    }
};

// Where the silent addresses go.
inline constexpr const char *SilentNetwork = "198.18.2.0/24";
