// Feeds arbitrary bytes to the window's reading of what the probe program reports, as a probe
// that broke may say anything.

#include "core/probe_link/probe_messages.h"
#include "core/probe_link/wire.h"
#include "tests/fuzz/fuzz_require.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace probe_link;
    wire::FrameReader reader(LargestReportFrame);
    reader.feed(std::string_view(reinterpret_cast<const char *>(data), size));
    while (const auto frame = reader.next()) {
        require(frame->fields.size() < LargestReportFrame);
        const auto message = decodeFromProbe(*frame);
        if (!message)
            continue;
        if (const auto *progress = std::get_if<ProgressMessage>(&*message))
            require(progress->answered <= progress->done && progress->errors <= progress->done);
        // What was taken reads back the same once written again.
        const std::string written = encodeFromProbe(*message);
        wire::FrameReader again(LargestReportFrame);
        again.feed(written);
        const auto reread = again.next();
        require(reread.has_value());
        const auto same = decodeFromProbe(*reread);
        require(same.has_value() && encodeFromProbe(*same) == written);
    }
    require(!reader.broken() || !reader.next().has_value());
    return 0;
}
