// Feeds arbitrary bytes to the reading of an mDNS or LLMNR answer, as a host on the LAN may
// send anything: whatever name comes out is one the window may show.

#include "core/lookup/dns_ptr.h"
#include "core/lookup/name_text.h"
#include "tests/fuzz/fuzz_require.h"

#include <arpa/inet.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The question as the seeds ask it: 198.18.5.4's reverse name, with the datagram's own id,
    // so that the fuzzer gets past the id to what follows.
    in_addr asked{};
    inet_pton(AF_INET, "198.18.5.4", &asked);
    const auto id = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const auto name = ptrAnswerName({data, size}, asked, id);
    if (name) {
        require(isShowableName(*name));
        require(name->size() < 255);
    }
    require(!ptrAnswerName({data, size}, asked, static_cast<std::uint16_t>(id + 1)));
    return 0;
}
