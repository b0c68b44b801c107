#include "icmp_client.h"

// Placeholder until the socket layer is written.
struct IcmpClient::Socket
{};

IcmpClient::IcmpClient(SocketKind kind) : wantedKind_(kind) {}

IcmpClient::~IcmpClient() = default;

std::string IcmpClient::Host() const
{
    std::lock_guard lock(echoMutex_);
    return host_;
}

void IcmpClient::Ping(const std::string &host)
{
    std::lock_guard lock(echoMutex_);
    host_ = host;
    throw IcmpError("ICMP echo is not available yet.");
}

IcmpClient::SocketKind IcmpClient::OpenSocketKind() const
{
    return SocketKind::Automatic;
}
