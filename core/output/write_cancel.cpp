#include "core/output/write_cancel.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

WriteCancel::WriteCancel() : descriptor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WriteCancel::~WriteCancel()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void WriteCancel::cancel()
{
    cancelled_.store(true);
    if (descriptor_ >= 0) {
        const std::uint64_t one = 1;
        (void)!::write(descriptor_, &one, sizeof one);
    }
}
