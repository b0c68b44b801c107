// Feeds arbitrary bytes to the probe program's reading of its job, as whoever starts the
// probe may write anything to it.

#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "tests/fuzz/fuzz_require.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace probe_link;
    wire::FrameReader reader(LargestJobFrame);
    // In two pieces, as a pipe may hand them over.
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    reader.feed(bytes.substr(0, size / 2));
    for (std::string_view rest = bytes.substr(size / 2);; rest = {}) {
        reader.feed(rest);
        const auto frame = reader.next();
        if (!frame)
            break;
        require(frame->fields.size() < LargestJobFrame);
        const auto message = decodeToProbe(*frame);
        if (!message)
            continue;
        if (const auto *job = std::get_if<Job>(&*message)) {
            // A job that was taken is one the window could have written, and reads back so.
            if (const auto *sweep = std::get_if<SweepJobMessage>(job))
                for (std::size_t i = 0; i < 4; ++i)
                    require(sweep->range.firstOctets[i] <= sweep->range.lastOctets[i]);
            if (const auto *ping = std::get_if<PingJobMessage>(job))
                require(ping->host.size() <= LongestHost);
            wire::FrameReader again(LargestJobFrame);
            again.feed(encodeJob(*job));
            const auto reread = again.next();
            require(reread.has_value());
            const auto same = decodeToProbe(*reread);
            require(same.has_value() && std::get<Job>(*same) == *job);
        }
    }
    return 0;
}
