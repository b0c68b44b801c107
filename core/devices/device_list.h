#pragma once

#include "core/devices/device_record.h"
#include "core/lookup/host_questions.h"
#include "core/range/address_range.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A host as one round of a sweep found it.
struct DeviceSighting
{
    std::uint32_t address = 0; // IPv4 in host order
    std::string mac;           // "02-1A-2B-3C-4D-5E", empty when not known
    std::string maker;         // empty when not known
    std::string name;          // empty when none
    std::optional<NameSource> nameFrom;
    std::optional<std::uint32_t> roundTripMs;
    bool answersOnlyArp = false; // answered ARP, not the echo
    bool conflict = false;       // more than one card answered ARP for its address
};

// The devices of the networks swept in this run, one record each, in the order they were
// first seen: a device is its card where the MAC is known, else its address. Rounds of
// sweeps update it: a round begins, its hosts are sighted one by one, and it either goes
// through its whole range, which tells which devices of that range are gone, or is stopped,
// which tells nothing of the silent ones. A card that answers at another address than it did
// before has moved; an address that another card answers now than before has another card.
// A card seen at a second address within one round (a host with two addresses, a router
// answering for others) is a record of its own at that address rather than a move.
//
// It holds what it needs per device, never per round, so a range watched for hours grows
// with its devices only. Records are never removed, and keep their index, until load().
class DeviceList
{
public:
    // What changed since the previous takeChanges(), for a view to update the rows it shows.
    struct Changes
    {
        bool reloaded = false;            // load() replaced everything: show all anew
        std::size_t firstAdded = 0;       // records from here to the end are new
        std::vector<std::size_t> updated; // earlier records whose fields changed, ascending
    };

    // A round over range begins: the sightings until roundWentThrough() or roundStopped()
    // belong to it. A round still open is taken as stopped.
    void beginRound(const AddressRange &range);
    // A host answered, at now (seconds since the epoch, UTC); also outside any round (a
    // single host pinged again), which then marks nothing gone. A host sighted again in
    // the same round (its name came later) updates its record.
    void sighted(const DeviceSighting &host, std::int64_t now);
    // The round went through every address of its range: the devices in the range that it
    // did not sight are gone.
    void roundWentThrough();
    // The round was stopped: nothing is marked gone.
    void roundStopped();
    bool inRound() const { return round_.has_value(); }

    const std::vector<DeviceRecord> &records() const { return records_; }
    // Replaces everything, as a saved sweep holds it; the records keep their order and
    // fields. The next takeChanges() says reloaded.
    void load(std::vector<DeviceRecord> records);
    Changes takeChanges();

private:
    struct Round
    {
        AddressRange range;
        std::uint64_t id = 0;
    };
    // One key for a card seen at a second address.
    static std::string cardAtAddress(const std::string &mac, std::uint32_t address);

    std::size_t add(DeviceRecord record);
    void changed(std::size_t index);
    void index(std::size_t index);
    std::optional<std::size_t> find(const DeviceSighting &host) const;

    std::vector<DeviceRecord> records_;
    std::vector<std::uint64_t> sightedInRound_; // per record: the round that sighted it last
    std::unordered_map<std::string, std::size_t> byCard_;
    std::unordered_map<std::string, std::size_t> byCardAtAddress_;
    std::unordered_map<std::uint32_t, std::size_t> byAddress_; // the record seen there last
    std::optional<Round> round_;
    std::uint64_t rounds_ = 0;

    bool reloaded_ = false;
    std::size_t firstAdded_ = 0;
    std::vector<std::size_t> updated_;
    std::vector<bool> isUpdated_; // per record below firstAdded_
};
