#include "core/parallel/refusal_patience.h"

#include <cerrno>

bool isBackPressure(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINVAL;
}

bool RefusalPatience::waitsForRoom(int error, Clock::time_point now)
{
    if (!isBackPressure(error) || error == lastingRefusal_)
        return false;
    if (!refusedSince_)
        refusedSince_ = now;
    if (now - *refusedSince_ < patience_)
        return true;
    lastingRefusal_ = error;
    return false;
}

void RefusalPatience::settled(int error)
{
    refusedSince_.reset();
    if (error == 0)
        lastingRefusal_ = 0;
}
