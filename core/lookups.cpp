#include "lookups.h"

// Placeholder until the neighbour table and resolver layers are written.
bool LookupMacAddress(std::string &)
{
    return false;
}

std::string LookupHostName(const std::string &)
{
    return {};
}
