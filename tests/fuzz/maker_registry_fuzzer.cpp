// Feeds arbitrary texts to the parser of the registries of MAC address blocks, as a broken
// or hostile registry file would be, and checks what it then names against the text itself.

#include "core/lookup/maker_registry.h"
#include "tests/fuzz/fuzz_require.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    MakerRegistry registry;
    const std::size_t added = registry.addCsv(text);
    // At most one block per record, and every block added is held.
    require(added <= static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    require(registry.size() <= added);

    // A name comes only for a well-formed address, and is never empty.
    for (const char *mac : {"00-1A-2B-3C-4D-5E", "70-B3-D5-F2-F0-01", "70:B3:D5:1F:00:01",
                            "FF-FF-FF-FF-FF-FF", "00-00-00-00-00-00", "bad"}) {
        const auto maker = registry.maker(mac);
        require(!maker || (macBits(mac) && !maker->empty()));
        // Cut to what a tooltip shows, and an ellipsis.
        require(!maker || maker->size() <= MakerRegistry::MostNameBytes + 3);
    }
    // The text's first line, as an address, names a maker only if it is well formed.
    const std::string firstLine = text.substr(0, text.find('\n'));
    if (registry.maker(firstLine))
        require(macBits(firstLine).has_value());
    return 0;
}
