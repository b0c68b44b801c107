#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

// The cards that answered ARP for one address within one sweep, the first first. A flood of
// answers from many cards keeps only the first few and counts the rest, so that it never
// costs more than a few texts.
class ArpClaims
{
public:
    static constexpr std::size_t CardsKept = 4;

    explicit ArpClaims(std::string first) { cards_.push_back(std::move(first)); }

    // False when the card had claimed the address already (as far as the cards kept tell).
    bool add(const std::string &mac);
    // More than one card: an address conflict.
    bool conflict() const { return cards_.size() > 1; }
    std::size_t cards() const { return cards_.size() + more_; }
    // "02-1A-00-00-00-06, 02-1A-00-00-00-66 and 3 more"
    std::string text() const;

private:
    std::vector<std::string> cards_;
    std::uint64_t more_ = 0;
};

// What a parallel sweep learned by its own ARP requests beyond the first true answer of each
// address: the claims of the addresses answered whose asks have not passed their deadline, so
// that another card's answer to the same request finds the first one; and how many addresses
// each card answered for, so that one card that answers for a whole network (proxy ARP) shows.
class ArpClaimBook
{
public:
    using Clock = std::chrono::steady_clock;

    // The first true answer for address came from mac; another card may answer the same
    // request until `until`. Gives how many addresses that card has answered for now.
    std::uint64_t first(const in_addr &address, std::uint64_t block, const std::string &mac,
                        Clock::time_point until);

    struct Another
    {
        ArpClaims *claims = nullptr; // nothing: not another card, or no first answer to add to
        std::uint64_t block = 0;     // the address's block
        bool newConflict = false;    // this card made the address a conflict
    };
    // A further true answer for an address answered before.
    Another another(const in_addr &address, const std::string &mac);

    // Forgets the claims whose requests can no longer be answered at now.
    void forget(Clock::time_point now);

private:
    struct Entry
    {
        ArpClaims claims;
        std::uint64_t block;
    };
    std::unordered_map<std::uint32_t, Entry> claims_;
    std::deque<std::pair<Clock::time_point, std::uint32_t>> until_; // in the order answered
    std::unordered_map<std::string, std::uint64_t> addressesOfCard_;
};
