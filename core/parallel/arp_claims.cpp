#include "core/parallel/arp_claims.h"

#include "core/range/decimal_text.h"

#include <algorithm>

bool ArpClaims::add(const std::string &mac)
{
    if (std::find(cards_.begin(), cards_.end(), mac) != cards_.end())
        return false;
    if (cards_.size() < CardsKept) {
        cards_.push_back(mac);
        return true;
    }
    ++more_; // may be one counted before: a flood is not worth remembering every card of
    return true;
}

std::string ArpClaims::text() const
{
    std::string text;
    for (const std::string &card : cards_) {
        if (!text.empty())
            text += ", ";
        text += card;
    }
    if (more_ > 0) {
        text += " and ";
        appendDecimal(text, static_cast<std::int64_t>(more_));
        text += " more";
    }
    return text;
}

std::uint64_t ArpClaimBook::first(const in_addr &address, std::uint64_t block,
                                  const std::string &mac, Clock::time_point until)
{
    claims_.insert_or_assign(address.s_addr, Entry{ArpClaims(mac), block});
    until_.emplace_back(until, address.s_addr);
    return ++addressesOfCard_[mac];
}

ArpClaimBook::Another ArpClaimBook::another(const in_addr &address, const std::string &mac)
{
    const auto found = claims_.find(address.s_addr);
    if (found == claims_.end())
        return {};
    ArpClaims &claims = found->second.claims;
    const bool wasConflict = claims.conflict();
    if (!claims.add(mac))
        return {};
    return {&claims, found->second.block, !wasConflict};
}

void ArpClaimBook::forget(Clock::time_point now)
{
    while (!until_.empty() && until_.front().first < now) {
        claims_.erase(until_.front().second);
        until_.pop_front();
    }
}
