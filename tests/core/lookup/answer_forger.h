#pragma once

#include "core/lookup/mac_text.h"
#include "tests/lab/name_answers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

// A strong forger on the lab's segment: it sees the next mDNS question the client sends to a
// host (captured on the client's own card, lab0, as a listener on the link would see it) and
// answers it at once, with the question's port and id, from the host's address, in an Ethernet
// frame sent by the card of another namespace, which names that card as its source.
class AnswerForger
{
public:
    // sender: the namespace whose card lab0 sends the answer; card: the source address the
    // frame names; name: the name the answer gives the host.
    AnswerForger(const std::string &sender, const CardAddress &card, std::string host,
                 std::string name)
        : card_(card), host_(std::move(host)), name_(std::move(name))
    {
        // Only a socket for every protocol sees the frames that leave. It takes nothing until
        // bound, and then only mDNS questions: a flood of other frames cannot crowd them out.
        capture_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
        sock_filter onlyQuestions[] = {
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 12), // the Ethernet type
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ETH_P_IP, 0, 5),
            BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 14 + 9), // the IP protocol
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 3),
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 14 + 20 + 2), // the UDP destination port
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 5353, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, 0xFFFF),
            BPF_STMT(BPF_RET | BPF_K, 0),
        };
        const sock_fprog filter{static_cast<unsigned short>(std::size(onlyQuestions)),
                                onlyQuestions};
        if (capture_ >= 0 &&
            setsockopt(capture_, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) != 0) {
            close(capture_);
            capture_ = -1;
        }
        sockaddr_ll on{};
        on.sll_family = AF_PACKET;
        on.sll_protocol = htons(ETH_P_ALL);
        on.sll_ifindex = static_cast<int>(if_nametoindex("lab0"));
        if (capture_ >= 0 && bind(capture_, reinterpret_cast<sockaddr *>(&on), sizeof on) != 0) {
            close(capture_);
            capture_ = -1;
        }
        // A socket stays in the namespace it was made in: made on a thread that moved there.
        std::thread([&] {
            const int place = open(("/run/netns/" + sender).c_str(), O_RDONLY | O_CLOEXEC);
            if (place >= 0 && setns(place, CLONE_NEWNET) == 0) {
                send_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
                sendOn_ = static_cast<int>(if_nametoindex("lab0"));
            }
            if (place >= 0)
                close(place);
        }).join();
    }
    ~AnswerForger()
    {
        if (watcher_.joinable())
            watcher_.join();
        for (const int s : {capture_, send_})
            if (s >= 0)
                close(s);
    }
    AnswerForger(const AnswerForger &) = delete;
    AnswerForger &operator=(const AnswerForger &) = delete;

    bool ready() const { return capture_ >= 0 && send_ >= 0 && sendOn_ > 0; }

    // Starts to watch for the next question; answers it once, within a few seconds.
    void answerNextQuestion()
    {
        answered_ = false;
        watcher_ = std::thread([this] { watchAndAnswer(); });
    }
    // Waits for the watch to end; whether an answer went.
    bool answered()
    {
        if (watcher_.joinable())
            watcher_.join();
        return answered_;
    }

private:
    void watchAndAnswer()
    {
        in_addr host{};
        inet_pton(AF_INET, host_.c_str(), &host);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        unsigned char frame[2048];
        while (std::chrono::steady_clock::now() < giveUp) {
            pollfd readable{capture_, POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0)
                continue;
            const ssize_t size = recv(capture_, frame, sizeof frame, 0);
            constexpr std::size_t Headers = sizeof(ether_header) + sizeof(iphdr) + sizeof(udphdr);
            if (size < static_cast<ssize_t>(Headers))
                continue;
            ether_header ethernet{};
            iphdr ip{};
            udphdr udp{};
            std::memcpy(&ethernet, frame, sizeof ethernet);
            std::memcpy(&ip, frame + sizeof(ether_header), sizeof ip);
            std::memcpy(&udp, frame + sizeof(ether_header) + sizeof ip, sizeof udp);
            if (ethernet.ether_type != htons(ETH_P_IP) || ip.ihl != 5 ||
                ip.protocol != IPPROTO_UDP || ip.daddr != host.s_addr || udp.dest != htons(5353))
                continue;
            const lab::names::Bytes question(frame + Headers, frame + size);
            const lab::names::Bytes answer =
                lab::names::dnsAnswer(question, name_, lab::names::DnsCraft::Correct);
            sendAnswer(frame, ip, udp, answer);
            answered_ = true;
            return;
        }
    }

    // The answer to the question in frame, back to where it came from.
    void sendAnswer(const unsigned char *questionFrame, const iphdr &question,
                    const udphdr &questionUdp, const lab::names::Bytes &answer)
    {
        ether_header ethernet{};
        std::memcpy(ethernet.ether_dhost, questionFrame + ETH_ALEN, ETH_ALEN); // the client
        std::memcpy(ethernet.ether_shost, card_.data(), ETH_ALEN);
        ethernet.ether_type = htons(ETH_P_IP);
        iphdr ip{};
        ip.version = 4;
        ip.ihl = 5;
        ip.ttl = 255;
        ip.protocol = IPPROTO_UDP;
        ip.saddr = question.daddr; // the host's address
        ip.daddr = question.saddr;
        ip.tot_len = htons(static_cast<std::uint16_t>(sizeof ip + sizeof(udphdr) + answer.size()));
        ip.check = checksum(ip);
        udphdr udp{};
        udp.source = questionUdp.dest;
        udp.dest = questionUdp.source;
        udp.len = htons(static_cast<std::uint16_t>(sizeof udp + answer.size()));
        udp.check = 0; // none, as IPv4 allows

        lab::names::Bytes frame(sizeof ethernet + sizeof ip + sizeof udp);
        std::memcpy(frame.data(), &ethernet, sizeof ethernet);
        std::memcpy(frame.data() + sizeof ethernet, &ip, sizeof ip);
        std::memcpy(frame.data() + sizeof ethernet + sizeof ip, &udp, sizeof udp);
        frame.insert(frame.end(), answer.begin(), answer.end());
        sockaddr_ll to{};
        to.sll_family = AF_PACKET;
        to.sll_ifindex = sendOn_;
        to.sll_halen = ETH_ALEN;
        std::memcpy(to.sll_addr, ethernet.ether_dhost, ETH_ALEN);
        sendto(send_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }

    static std::uint16_t checksum(const iphdr &header)
    {
        std::uint16_t words[sizeof header / 2];
        std::memcpy(words, &header, sizeof header);
        std::uint32_t sum = 0;
        for (const std::uint16_t word : words)
            sum += word;
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return static_cast<std::uint16_t>(~sum);
    }

    CardAddress card_;
    std::string host_;
    std::string name_;
    int capture_ = -1;
    int send_ = -1;
    int sendOn_ = 0;
    std::thread watcher_;
    bool answered_ = false;
};
