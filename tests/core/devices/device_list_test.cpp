#include "core/devices/device_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Net = 0xC6120000; // 198.18.0.0
constexpr const char *CardA = "02-1A-00-00-00-0A";
constexpr const char *CardB = "02-1A-00-00-00-0B";

AddressRange net24()
{
    return {{198, 18, 0, 0}, {198, 18, 0, 255}};
}

DeviceSighting host(std::uint32_t last, std::string mac = {})
{
    DeviceSighting sighting;
    sighting.address = Net + last;
    sighting.mac = std::move(mac);
    return sighting;
}

// One whole round of the /24 with these hosts.
void round(DeviceList &list, const std::vector<DeviceSighting> &hosts, std::int64_t now = 100)
{
    list.beginRound(net24());
    for (const DeviceSighting &sighting : hosts)
        list.sighted(sighting, now);
    list.roundWentThrough();
}

const DeviceRecord *recordAt(const DeviceList &list, std::uint32_t last)
{
    // The latest record there: an address that another card answers has two.
    const DeviceRecord *found = nullptr;
    for (const DeviceRecord &record : list.records())
        if (record.address == Net + last)
            found = &record;
    return found;
}

} // namespace

TEST(DeviceList, KeysByCardWhereKnownElseByAddress)
{
    DeviceList list;
    round(list, {host(10), host(11, CardB)});
    // The address without a card gets one; the card answers again at its address.
    round(list, {host(10, CardA), host(11, CardB), host(12)});
    ASSERT_EQ(list.records().size(), 3u);
    EXPECT_EQ(list.records()[0].mac, CardA);
    EXPECT_EQ(list.records()[0].address, Net + 10);
    EXPECT_EQ(list.records()[1].mac, CardB);
    EXPECT_EQ(list.records()[2].address, Net + 12);
    for (const DeviceRecord &record : list.records())
        EXPECT_EQ(record.state, DeviceState::AnswersPing) << dottedAddress(record.address);
}

struct RoundsCase
{
    const char *what;
    std::vector<DeviceSighting> first;
    std::vector<DeviceSighting> second;
    bool secondStopped;
    // The states afterwards, by last octet of the address each record is at.
    std::vector<std::pair<std::uint32_t, DeviceState>> states;
    std::size_t records;
    bool secondAskedByArp = true; // whether the second round could find hosts by ARP
};

class DeviceListRounds : public testing::TestWithParam<RoundsCase>
{};

TEST_P(DeviceListRounds, StatesAfterTheSecondRound)
{
    const RoundsCase &c = GetParam();
    DeviceList list;
    round(list, c.first, 100);
    list.beginRound(net24(), c.secondAskedByArp);
    for (const DeviceSighting &sighting : c.second)
        list.sighted(sighting, 200);
    if (c.secondStopped)
        list.roundStopped();
    else
        list.roundWentThrough();
    EXPECT_EQ(list.records().size(), c.records);
    for (const auto &[last, state] : c.states) {
        const DeviceRecord *record = recordAt(list, last);
        ASSERT_NE(record, nullptr) << last;
        EXPECT_EQ(deviceStateText(record->state), deviceStateText(state)) << last;
    }
}

DeviceSighting arpOnly(std::uint32_t last, std::string mac)
{
    DeviceSighting sighting = host(last, std::move(mac));
    sighting.answersOnlyArp = true;
    return sighting;
}

DeviceSighting conflict(std::uint32_t last, std::string mac)
{
    DeviceSighting sighting = host(last, std::move(mac));
    sighting.conflict = true;
    return sighting;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceListRounds,
    testing::Values(RoundsCase{"silent host is gone",
                               {host(10, CardA), host(11)},
                               {host(10, CardA)},
                               false,
                               {{10, DeviceState::AnswersPing}, {11, DeviceState::Gone}},
                               2},
                    RoundsCase{"stopped round marks nothing gone",
                               {host(10, CardA), host(11)},
                               {},
                               true,
                               {{10, DeviceState::AnswersPing}, {11, DeviceState::AnswersPing}},
                               2},
                    RoundsCase{"card at another address moved",
                               {host(10, CardA)},
                               {host(20, CardA)},
                               false,
                               {{20, DeviceState::Moved}},
                               1},
                    RoundsCase{"address answered by another card",
                               {host(10, CardA)},
                               {host(10, CardB)},
                               false,
                               {{10, DeviceState::OtherCard}},
                               2},
                    RoundsCase{"card answers again where it was",
                               {host(10, CardA)},
                               {host(10, CardA)},
                               false,
                               {{10, DeviceState::AnswersPing}},
                               1},
                    RoundsCase{"answers only ARP",
                               {},
                               {arpOnly(30, CardA)},
                               false,
                               {{30, DeviceState::AnswersOnlyArp}},
                               1},
                    RoundsCase{"round that could not ask by ARP keeps who answered only ARP",
                               {arpOnly(30, CardA), host(31, CardB), host(32)},
                               {},
                               false,
                               {{30, DeviceState::AnswersOnlyArp},
                                {31, DeviceState::Gone},
                                {32, DeviceState::Gone}},
                               3,
                               false},
                    RoundsCase{"round that asked by ARP finds who answered only ARP gone",
                               {arpOnly(30, CardA)},
                               {},
                               false,
                               {{30, DeviceState::Gone}},
                               1},
                    RoundsCase{"conflict outranks a move",
                               {host(10, CardA)},
                               {conflict(40, CardA)},
                               false,
                               {{40, DeviceState::Conflict}},
                               1},
                    RoundsCase{"card at two addresses in one round is two records",
                               {host(10, CardA)},
                               {host(10, CardA), host(11, CardA)},
                               false,
                               {{10, DeviceState::AnswersPing}, {11, DeviceState::AnswersPing}},
                               2}),
    [](const testing::TestParamInfo<RoundsCase> &param) {
        std::string name;
        for (const char *c = param.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST(DeviceList, MovedRemembersWhereFromAndKeepsFirstSeen)
{
    DeviceList list;
    round(list, {host(10, CardA)}, 100);
    list.beginRound(net24());
    list.sighted(host(20, CardA), 200);
    DeviceSighting named = host(20, CardA);
    named.name = "printer.lan";
    list.sighted(named, 201); // its name came later in the same round
    list.roundWentThrough();
    ASSERT_EQ(list.records().size(), 1u);
    const DeviceRecord &record = list.records()[0];
    EXPECT_EQ(record.state, DeviceState::Moved);
    EXPECT_EQ(record.previousAddress, "198.18.0.10");
    EXPECT_EQ(record.name, "printer.lan");
    EXPECT_EQ(record.firstSeen, 100);
    EXPECT_EQ(record.lastSeen, 201);
}

TEST(DeviceList, GoneOnlyWithinTheRangeSwept)
{
    DeviceList list;
    round(list, {host(10, CardA)});
    list.beginRound({{198, 18, 1, 0}, {198, 18, 1, 255}});
    list.roundWentThrough();
    EXPECT_EQ(list.records()[0].state, DeviceState::AnswersPing);
}

TEST(DeviceList, ChangesNameTheNewAndTheUpdatedRecords)
{
    DeviceList list;
    round(list, {host(10, CardA), host(11), host(12)});
    DeviceList::Changes first = list.takeChanges();
    EXPECT_FALSE(first.reloaded);
    EXPECT_EQ(first.firstAdded, 0u);
    EXPECT_TRUE(first.updated.empty());

    round(list, {host(12), host(10, CardA), host(13)}); // 11 goes, 13 comes
    const DeviceList::Changes second = list.takeChanges();
    EXPECT_EQ(second.firstAdded, 3u);
    EXPECT_EQ(second.updated, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_TRUE(list.takeChanges().updated.empty());

    std::vector<DeviceRecord> saved = list.records();
    saved.pop_back();
    list.load(saved);
    const DeviceList::Changes loaded = list.takeChanges();
    EXPECT_TRUE(loaded.reloaded);
    ASSERT_EQ(list.records().size(), 3u);
    // A loaded list goes on by card: card A at another address has moved.
    round(list, {host(50, CardA)});
    EXPECT_EQ(list.records().size(), 3u);
    EXPECT_EQ(list.records()[0].state, DeviceState::Moved);
    EXPECT_EQ(list.records()[1].state, DeviceState::Gone);
}

std::string cardOf(std::uint32_t last)
{
    constexpr const char *Hex = "0123456789ABCDEF";
    return std::string("02-1A-00-00-01-") + Hex[last >> 4] + Hex[last & 15];
}

// A range watched for hours: what is kept grows with the devices, not with the rounds.
TEST(DeviceList, ManyRoundsKeepOneRecordPerDevice)
{
    DeviceList list;
    for (int r = 0; r < 500; ++r) {
        std::vector<DeviceSighting> hosts;
        for (std::uint32_t last = 1; last < 255; ++last)
            if ((last + static_cast<std::uint32_t>(r)) % 3 != 0) // a third comes and goes
                hosts.push_back(host(last, last % 2 ? std::string{} : cardOf(last)));
        round(list, hosts, r);
        list.takeChanges();
    }
    EXPECT_EQ(list.records().size(), 254u);
}

TEST(DeviceList, ASavedListOpensAndGoesOnWhereItWas)
{
    DeviceList list;
    round(list, {host(10, CardA), host(11)}, 100);
    round(list, {host(20, CardA)}, 200); // A moved, 11 is gone
    const SavedSweep sweep = list.saved(300);
    EXPECT_EQ(sweep.savedAt, 300);
    ASSERT_EQ(sweep.devices.size(), 2u);
    EXPECT_EQ(sweep.devices[0].state, DeviceState::Moved);
    EXPECT_EQ(sweep.devices[1].state, DeviceState::Gone);
    // Where and how each was seen: A at its first address, then moved; 11 once.
    ASSERT_EQ(sweep.sightings.size(), 3u);
    EXPECT_EQ(sweep.sightings[0].address, Net + 10);
    EXPECT_EQ(sweep.sightings[1].address, Net + 20);
    EXPECT_EQ(sweep.sightings[1].state, DeviceState::Moved);
    EXPECT_EQ(sweep.sightings[1].firstSeen, 200);
    EXPECT_EQ(sweep.sightings[2].device, 1u);

    DeviceList opened;
    opened.load(sweep.devices, sweep.sightings);
    round(opened, {host(20, CardA), host(11)}, 400);
    const SavedSweep again = opened.saved(500);
    ASSERT_EQ(again.devices.size(), 2u);
    EXPECT_EQ(again.devices[0].state, DeviceState::AnswersPing);
    EXPECT_EQ(again.devices[0].firstSeen, 100);
    EXPECT_EQ(again.devices[1].state, DeviceState::AnswersPing);
    // The earlier spans stay; A answering at 20 again is a span of its own, 11 at its
    // address as before lengthens its span.
    ASSERT_EQ(again.sightings.size(), 4u);
    EXPECT_EQ(again.sightings[2].address, Net + 20);
    EXPECT_EQ(again.sightings[2].state, DeviceState::AnswersPing);
    EXPECT_EQ(again.sightings[2].lastSeen, 400);
    EXPECT_EQ(again.sightings[3].firstSeen, 100);
    EXPECT_EQ(again.sightings[3].lastSeen, 400);
}
