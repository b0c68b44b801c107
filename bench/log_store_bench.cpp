// What the activity log's store costs for the lines of large sweeps, without the window:
// the lines are made by the parallel sweep's own hand-over code for every address of a
// range, as if the echoes had come back so, and appended to a LogStore as the window
// appends them. No network. Run as a process of its own per figure, so that its peak memory
// is its own:
//
//   build/bench/bench_log_store silent|answering FIRST LAST
//
// over the range FIRST to LAST. Prints key=value lines: the addresses,
// lines and records, the seconds to make and store them, the peak resident memory before
// and after (kB), the microseconds to make the last line (what scrolling to the end needs),
// and two checksums of the text as Export TXT writes it (lines ended by CR LF): of the bytes
// that writeLogFile writes from the store into a named pipe, and of the lines made again
// one by one by a reference loop; they must be equal.

#include "bench/peak_memory.h"
#include "bench/stopwatch.h"
#include "core/activity_log/log_file.h"
#include "core/activity_log/log_store.h"
#include "core/parallel/ordered_blocks.h"
#include "core/range/address_range.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

// FNV-1a, 64 bits: enough to tell two streams of bytes apart.
class Checksum
{
public:
    void add(std::string_view bytes)
    {
        for (const char c : bytes) {
            hash_ ^= static_cast<unsigned char>(c);
            hash_ *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// A handful of a silent range answer; every address of an answering one does, with a round
// trip of 1 ms now and then as loopback gives it.
void settle(bool silent, std::uint64_t i, SweepBlock &block)
{
    const bool answers = silent ? i % 3'000'017 == 11 : true;
    block.reply = answers ? EchoReply{76, block.host, 0, i % 97 == 0 ? 1u : 0u}
                          : EchoReply{0, block.host, 0, 0};
}

// Hands over every address's lines and gives them to take, a slice at a time, so that
// the queue holds no more than a slice.
template <typename Take> void sweepLines(const AddressRange &range, bool silent, Take take)
{
    HandOverQueue queue;
    RangeWalker walker(range);
    std::uint64_t i = 0;
    for (Octets address; walker.next(address); ++i) {
        SweepBlock block;
        block.host = dottedText(address);
        settle(silent, i, block);
        handOverBlock(block, queue, false);
        if (i % 4096 == 4095 || i == 0) {
            for (const handover::Change &change : queue.takeAll()) {
                if (const auto *line = std::get_if<handover::LogLine>(&change))
                    take(line->text);
            }
        }
    }
    for (const handover::Change &change : queue.takeAll()) {
        if (const auto *line = std::get_if<handover::LogLine>(&change))
            take(line->text);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: bench_log_store silent|answering FIRST LAST\n";
        return 2;
    }
    const bool silent = std::string_view(argv[1]) == "silent";
    const auto range = parseAddressRange(argv[2], argv[3]);
    if (!range) {
        std::cerr << "bench_log_store: not a range\n";
        return 2;
    }
    const std::uint64_t startKb = peakResidentKb();

    LogStore store;
    const Stopwatch appending;
    sweepLines(*range, silent, [&](const std::string &line) { store.appendLine(line); });
    const double appendSeconds = appending.seconds();
    const std::uint64_t peakKb = peakResidentKb();

    const Stopwatch lastLine;
    const std::string last = store.line(store.lineCount() - 1);
    const double lastLineUs = lastLine.seconds() * 1e6;

    // The export goes through a named pipe into the checksum: a /8's text is more than a
    // gigabyte, which need not land on a disk.
    const std::filesystem::path pipe =
        std::filesystem::temp_directory_path() / ("bench_log_store_" + std::to_string(getpid()));
    if (::mkfifo(pipe.c_str(), 0600) != 0) {
        std::cerr << "bench_log_store: cannot make " << pipe << '\n';
        return 2;
    }
    // Open for reading before the export looks for a reader, then read on another thread.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0)
        ::fcntl(fd, F_SETFL, 0);
    Checksum fromStore;
    std::atomic<bool> exported{false};
    std::thread reader([&] {
        char buffer[1 << 16];
        while (fd >= 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                fromStore.add({buffer, static_cast<std::size_t>(n)});
                continue;
            }
            if (n < 0 && errno != EINTR)
                break;
            // No writer: either the export has not opened the pipe yet, or it is done.
            if (n == 0 && exported.load())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (fd >= 0)
            ::close(fd);
    });
    const Stopwatch exporting;
    writeLogFile(pipe.string(), store);
    exported.store(true);
    reader.join();
    const double exportSeconds = exporting.seconds();
    std::filesystem::remove(pipe);
    Checksum reference;
    sweepLines(*range, silent, [&](const std::string &line) {
        reference.add(line);
        reference.add("\r\n");
    });

    const std::uint64_t addresses = addressCount(*range).value_or(0);
    std::cout << "addresses=" << addresses << "\nlines=" << store.lineCount()
              << "\nrecords=" << store.recordCount() << "\nappend_seconds=" << appendSeconds
              << "\nstart_kb=" << startKb << "\npeak_kb=" << peakKb << "\nbytes_per_address="
              << static_cast<double>(peakKb - startKb) * 1024 / static_cast<double>(addresses)
              << "\nlast_line_us=" << lastLineUs << "\nexport_seconds=" << exportSeconds
              << "\nexport_checksum=" << fromStore.value()
              << "\nreference_checksum=" << reference.value()
              << "\nchecksums_equal=" << (fromStore.value() == reference.value() ? "yes" : "no")
              << '\n';
    return fromStore.value() == reference.value() ? 0 : 1;
}
