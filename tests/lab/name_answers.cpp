#include "tests/lab/name_answers.h"

#include <algorithm>

namespace lab::names {

namespace {

void putU16(Bytes &bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

void setU16(Bytes &bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// A dotted name in wire form; labels are split at the dots.
Bytes wireName(const std::string &dotted)
{
    Bytes wire;
    std::size_t from = 0;
    while (from < dotted.size()) {
        std::size_t dot = dotted.find('.', from);
        if (dot == std::string::npos)
            dot = dotted.size();
        wire.push_back(static_cast<std::uint8_t>(dot - from));
        wire.insert(wire.end(), dotted.begin() + static_cast<std::ptrdiff_t>(from),
                    dotted.begin() + static_cast<std::ptrdiff_t>(dot));
        from = dot + 1;
    }
    wire.push_back(0);
    return wire;
}

// The PTR record's target as the craft has it; offset is where the target begins.
Bytes target(const std::string &name, DnsCraft craft, std::size_t offset)
{
    switch (craft) {
    case DnsCraft::CompressionLoop:
        return {static_cast<std::uint8_t>(0xC0 | offset >> 8),
                static_cast<std::uint8_t>(offset & 0xFF)};
    case DnsCraft::PointerOutside:
        return {0xFF, 0xFF};
    case DnsCraft::NameTooLong:
        return wireName(std::string(60, 'a') + '.' + std::string(60, 'b') + '.' +
                        std::string(60, 'c') + '.' + std::string(60, 'd') + '.' +
                        std::string(60, 'e') + ".local");
    case DnsCraft::LabelOverrun:
        return {63, 'a', 'b'};
    case DnsCraft::ControlCharacter:
        return wireName("bad\ahost.local");
    case DnsCraft::DirectionOverride:
        return wireName("host\xE2\x80\xAEgpj.exe.local");
    case DnsCraft::Comma:
        return wireName("host,evil.local");
    case DnsCraft::Formula:
        return wireName("=cmd|calc.local");
    case DnsCraft::InvalidUtf8:
        return wireName("host\xC3\x28.local");
    case DnsCraft::DotInLabel: {
        Bytes wire{7, 'a', '.', 'b', 'h', 'o', 's', 't'};
        const Bytes rest = wireName("local");
        wire.insert(wire.end(), rest.begin(), rest.end());
        return wire;
    }
    case DnsCraft::RootName:
        return {0};
    default:
        return wireName(name);
    }
}

// Where the question ends: its name's labels, its type and class.
std::size_t questionEnd(std::span<const std::uint8_t> query)
{
    std::size_t at = 12;
    while (at < query.size() && query[at] != 0)
        at += 1 + query[at];
    return std::min(at + 1 + 4, query.size());
}

constexpr std::uint16_t ResponseFlag = 0x8000;
constexpr std::uint16_t TruncatedBit = 0x0200;
constexpr std::uint16_t NoSuchName = 3;

} // namespace

Bytes dnsAnswer(std::span<const std::uint8_t> query, const std::string &name, DnsCraft craft)
{
    if (query.size() < 17)
        return {};
    Bytes answer;
    std::uint16_t id = static_cast<std::uint16_t>(query[0] << 8 | query[1]);
    if (craft == DnsCraft::WrongId)
        id ^= 0x5A5A;
    std::uint16_t flags = craft == DnsCraft::NotResponse ? 0 : ResponseFlag;
    if (craft == DnsCraft::TruncatedFlag)
        flags |= TruncatedBit;
    if (craft == DnsCraft::ErrorCode)
        flags |= NoSuchName;
    putU16(answer, id);
    putU16(answer, flags);
    putU16(answer, craft == DnsCraft::NoQuestion ? 0 : 1);
    putU16(answer, craft == DnsCraft::CountOverrun ? 5 : 1); // records
    putU16(answer, 0);
    putU16(answer, 0);

    Bytes question(query.begin() + 12,
                   query.begin() + static_cast<std::ptrdiff_t>(questionEnd(query)));
    if (craft == DnsCraft::OtherAddress)
        question = wireName("99.99.18.198.in-addr.arpa"), putU16(question, 12), putU16(question, 1);
    if (craft == DnsCraft::NoQuestion) {
        // The record's owner written out, as there is no question to point to.
        answer.insert(answer.end(), question.begin(), question.end() - 4);
    } else {
        answer.insert(answer.end(), question.begin(), question.end());
        putU16(answer, 0xC00C); // the owner: the question's name
    }
    putU16(answer, 12); // PTR
    putU16(answer, 1);  // IN
    putU16(answer, 0);
    putU16(answer, 120); // time to live
    const std::size_t lengthAt = answer.size();
    putU16(answer, 0);
    const Bytes data = target(name, craft, answer.size());
    answer.insert(answer.end(), data.begin(), data.end());
    setU16(answer, lengthAt,
           craft == DnsCraft::DataLengthOverrun ? 200 : static_cast<std::uint16_t>(data.size()));
    if (craft == DnsCraft::Truncated)
        answer.resize(answer.size() / 2);
    return answer;
}

namespace {

// The wildcard "*" in its first-level encoding, or another name ("*" with a second byte of
// 1) for a craft.
Bytes encodedName(bool other)
{
    Bytes name{32};
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t byte = i == 0 ? '*' : (other && i == 1 ? 1 : 0);
        name.push_back(static_cast<std::uint8_t>('A' + (byte >> 4)));
        name.push_back(static_cast<std::uint8_t>('A' + (byte & 0x0F)));
    }
    name.push_back(0);
    return name;
}

void putEntry(Bytes &table, const std::string &name, std::uint8_t suffix, bool group)
{
    std::string padded = name.substr(0, 15);
    padded.resize(15, ' ');
    table.insert(table.end(), padded.begin(), padded.end());
    table.push_back(suffix);
    putU16(table, static_cast<std::uint16_t>((group ? 0x8000 : 0) | 0x0400)); // active
}

std::string netBiosName(const std::string &name, NetBiosCraft craft)
{
    switch (craft) {
    case NetBiosCraft::ControlCharacter:
        return "BAD\aNAME";
    case NetBiosCraft::Formula:
        return "@SUM(A1)";
    case NetBiosCraft::NonAscii:
        return "H\xC3\x89LLO";
    default:
        return name;
    }
}

} // namespace

Bytes netBiosAnswer(std::span<const std::uint8_t> request, const std::string &name,
                    NetBiosCraft craft)
{
    if (request.size() < 2)
        return {};
    Bytes answer;
    std::uint16_t id = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
    if (craft == NetBiosCraft::WrongId)
        id ^= 0x5A5A;
    std::uint16_t flags = craft == NetBiosCraft::NotResponse ? 0 : 0x8400;
    if (craft == NetBiosCraft::ErrorCode)
        flags |= 0x0003;
    putU16(answer, id);
    putU16(answer, flags);
    putU16(answer, 0);
    putU16(answer, 1);
    putU16(answer, 0);
    putU16(answer, 0);
    const Bytes encoded = encodedName(craft == NetBiosCraft::OtherName);
    answer.insert(answer.end(), encoded.begin(), encoded.end());
    putU16(answer, 0x0021);
    putU16(answer, 0x0001);
    putU16(answer, 0);
    putU16(answer, 0);

    Bytes table;
    const std::string shown = netBiosName(name, craft);
    if (craft == NetBiosCraft::GroupNameOnly) {
        table.push_back(1);
        putEntry(table, WorkgroupName, 0x00, true);
    } else {
        table.push_back(craft == NetBiosCraft::CountBeyondPacket ? 40 : 3);
        putEntry(table, WorkgroupName, 0x00, true);
        putEntry(table, shown, 0x00, false);
        putEntry(table, shown, 0x20, false);
    }
    table.insert(table.end(), 46, 0); // the statistics, unread
    putU16(answer, static_cast<std::uint16_t>(table.size()));
    answer.insert(answer.end(), table.begin(), table.end());
    if (craft == NetBiosCraft::Truncated)
        answer.resize(answer.size() / 2);
    return answer;
}

} // namespace lab::names
