#include "core/lookup/dns_ptr.h"

#include "core/lookup/name_text.h"

#include <ldns/ldns.h>

#include <cstdlib>
#include <memory>

namespace {

struct PacketFree
{
    void operator()(ldns_pkt *packet) const { ldns_pkt_free(packet); }
};
using Packet = std::unique_ptr<ldns_pkt, PacketFree>;

struct NameFree
{
    void operator()(ldns_rdf *name) const { ldns_rdf_deep_free(name); }
};
using Name = std::unique_ptr<ldns_rdf, NameFree>;

constexpr std::uint16_t ClassWithoutCacheFlush = 0x7FFF;

bool isInClass(ldns_rr_class rrClass)
{
    return (static_cast<std::uint16_t>(rrClass) & ClassWithoutCacheFlush) == LDNS_RR_CLASS_IN;
}

// A name in uncompressed wire form (length-prefixed labels, as ldns holds it once read) as
// dotted text; nothing for the root alone or a label that holds a dot itself, which the text
// could not tell from two labels.
std::optional<std::string> dottedText(const ldns_rdf *name)
{
    const std::uint8_t *bytes = ldns_rdf_data(name);
    const std::size_t size = ldns_rdf_size(name);
    std::string text;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = bytes[at++];
        if (length == 0)
            break;
        if (length > size - at)
            return std::nullopt;
        if (!text.empty())
            text += '.';
        for (std::size_t i = 0; i < length; ++i) {
            const char c = static_cast<char>(bytes[at + i]);
            if (c == '.')
                return std::nullopt;
            text += c;
        }
        at += length;
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

bool asksFor(const ldns_rr *question, const ldns_rdf *reverse)
{
    return ldns_rr_get_type(question) == LDNS_RR_TYPE_PTR &&
           isInClass(ldns_rr_get_class(question)) &&
           ldns_dname_compare(ldns_rr_owner(question), reverse) == 0;
}

} // namespace

std::string reverseName(const in_addr &address)
{
    const std::uint32_t value = ntohl(address.s_addr);
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) {
        name += std::to_string(value >> shift & 0xFF);
        name += '.';
    }
    return name + "in-addr.arpa";
}

std::vector<std::uint8_t> ptrQuery(const in_addr &address, std::uint16_t id)
{
    Packet query(ldns_pkt_query_new(ldns_dname_new_frm_str(reverseName(address).c_str()),
                                    LDNS_RR_TYPE_PTR, LDNS_RR_CLASS_IN, 0));
    if (!query)
        return {};
    ldns_pkt_set_id(query.get(), id);
    std::uint8_t *wire = nullptr;
    std::size_t size = 0;
    if (ldns_pkt2wire(&wire, query.get(), &size) != LDNS_STATUS_OK)
        return {};
    std::vector<std::uint8_t> bytes(wire, wire + size);
    std::free(wire);
    return bytes;
}

std::optional<std::string> ptrAnswerName(std::span<const std::uint8_t> datagram,
                                         const in_addr &address, std::uint16_t id)
{
    ldns_pkt *read = nullptr;
    if (datagram.empty() ||
        ldns_wire2pkt(&read, datagram.data(), datagram.size()) != LDNS_STATUS_OK)
        return std::nullopt;
    const Packet answer(read);
    if (ldns_pkt_id(answer.get()) != id || !ldns_pkt_qr(answer.get()) ||
        ldns_pkt_tc(answer.get()) || ldns_pkt_get_opcode(answer.get()) != LDNS_PACKET_QUERY ||
        ldns_pkt_get_rcode(answer.get()) != LDNS_RCODE_NOERROR)
        return std::nullopt;

    const Name reverse(ldns_dname_new_frm_str(reverseName(address).c_str()));
    const ldns_rr_list *questions = ldns_pkt_question(answer.get());
    if (!reverse || !questions || ldns_rr_list_rr_count(questions) != 1 ||
        !asksFor(ldns_rr_list_rr(questions, 0), reverse.get()))
        return std::nullopt;

    const ldns_rr_list *records = ldns_pkt_answer(answer.get());
    const std::size_t count = records ? ldns_rr_list_rr_count(records) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ldns_rr *record = ldns_rr_list_rr(records, i);
        if (!asksFor(record, reverse.get()) || ldns_rr_rd_count(record) != 1)
            continue;
        const ldns_rdf *target = ldns_rr_rdf(record, 0);
        if (!target || ldns_rdf_get_type(target) != LDNS_RDF_TYPE_DNAME)
            return std::nullopt;
        std::optional<std::string> name = dottedText(target);
        if (!name || !isShowableName(*name))
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}
