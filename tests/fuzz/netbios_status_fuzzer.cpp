// Feeds arbitrary bytes to the reading of a NetBIOS node status answer, as a host on the LAN
// may send anything: whatever name comes out is one the window may show.

#include "core/lookup/name_text.h"
#include "core/lookup/netbios_status.h"
#include "tests/fuzz/fuzz_require.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto id = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const auto name = workstationName({data, size}, id);
    if (name) {
        require(isShowableName(*name));
        require(name->size() <= 15 && name->back() != ' ');
        require(
            std::all_of(name->begin(), name->end(), [](char c) { return c >= ' ' && c <= '~'; }));
    }
    require(!workstationName({data, size}, static_cast<std::uint16_t>(id + 1)));
    return 0;
}
