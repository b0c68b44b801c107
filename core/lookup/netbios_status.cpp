#include "core/lookup/netbios_status.h"

#include "core/lookup/name_text.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t HeaderSize = 12;
constexpr std::size_t NameBytes = 16; // 15 of the name, 1 of its suffix
constexpr std::size_t EntrySize = NameBytes + 2;
constexpr std::uint16_t NodeStatusType = 0x0021;
constexpr std::uint16_t InternetClass = 0x0001;
constexpr std::uint16_t GroupName = 0x8000;
constexpr std::uint8_t WorkstationSuffix = 0x00;

// The wildcard name "*" and fifteen zero bytes, each half-byte written as a letter from 'A',
// as its length (32) and its end (0) frame it in the question and the answer alike.
constexpr std::array<std::uint8_t, 34> wildcardName()
{
    std::array<std::uint8_t, 34> name{};
    name[0] = 32;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint8_t byte = i == 0 ? '*' : 0;
        name[1 + 2 * i] = static_cast<std::uint8_t>('A' + (byte >> 4));
        name[2 + 2 * i] = static_cast<std::uint8_t>('A' + (byte & 0x0F));
    }
    name[33] = 0;
    return name;
}
constexpr std::array<std::uint8_t, 34> WildcardName = wildcardName();

void putU16(std::vector<std::uint8_t> &bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Reads forward through the datagram and fails, for good, at the first read past its end.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> take(std::size_t count)
    {
        if (!ok_ || count > bytes_.size() - at_) {
            ok_ = false;
            return {};
        }
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    std::uint16_t u16()
    {
        const auto two = take(2);
        return two.empty() ? 0 : static_cast<std::uint16_t>(two[0] << 8 | two[1]);
    }
    std::uint8_t u8()
    {
        const auto one = take(1);
        return one.empty() ? 0 : one[0];
    }
    bool ok() const { return ok_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::optional<std::string> entryName(std::span<const std::uint8_t> entry)
{
    std::string name(entry.begin(), entry.begin() + NameBytes - 1);
    name.erase(name.find_last_not_of(' ') + 1);
    const bool printable =
        std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
    if (!printable || !isShowableName(name))
        return std::nullopt;
    return name;
}

} // namespace

std::vector<std::uint8_t> nodeStatusRequest(std::uint16_t id)
{
    std::vector<std::uint8_t> request;
    request.reserve(HeaderSize + WildcardName.size() + 4);
    putU16(request, id);
    putU16(request, 0); // a query, not a broadcast
    putU16(request, 1); // one question
    putU16(request, 0);
    putU16(request, 0);
    putU16(request, 0);
    request.insert(request.end(), WildcardName.begin(), WildcardName.end());
    putU16(request, NodeStatusType);
    putU16(request, InternetClass);
    return request;
}

std::optional<std::string> workstationName(std::span<const std::uint8_t> datagram, std::uint16_t id)
{
    Reader in(datagram);
    const std::uint16_t answerId = in.u16();
    const std::uint16_t flags = in.u16();
    const std::uint16_t questions = in.u16();
    const std::uint16_t answers = in.u16();
    in.take(4); // authority and additional counts: nothing is read from those sections
    const bool response = (flags & 0x8000) != 0;
    const int opcode = flags >> 11 & 0x0F;
    const int rcode = flags & 0x0F;
    if (!in.ok() || answerId != id || !response || opcode != 0 || rcode != 0 || questions != 0 ||
        answers != 1)
        return std::nullopt;

    const auto name = in.take(WildcardName.size());
    const std::uint16_t type = in.u16();
    const std::uint16_t recordClass = in.u16();
    in.take(4); // time to live
    const std::uint16_t dataLength = in.u16();
    const auto data = in.take(dataLength);
    if (!in.ok() || !std::equal(name.begin(), name.end(), WildcardName.begin()) ||
        type != NodeStatusType || recordClass != InternetClass)
        return std::nullopt;

    Reader table(data);
    const std::uint8_t count = table.u8();
    if (data.size() < 1 + std::size_t{count} * EntrySize)
        return std::nullopt; // the count runs past the record
    for (std::uint8_t i = 0; i < count; ++i) {
        const auto entry = table.take(EntrySize);
        const std::uint16_t nameFlags = static_cast<std::uint16_t>(entry[16] << 8 | entry[17]);
        if (entry[NameBytes - 1] == WorkstationSuffix && (nameFlags & GroupName) == 0)
            return entryName(entry);
    }
    return std::nullopt;
}
