#include "core/probe_link/wire.h"

#include "core/probe/big_endian.h"

#include <bit>
#include <cstring>

namespace wire {

namespace {

constexpr std::size_t LengthSize = 4;
// The version and the kind.
constexpr std::size_t HeadSize = 2;

std::uint64_t bigEndian(std::string_view bytes)
{
    return readBigEndian({reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()});
}

void appendBigEndian(std::string &bytes, std::uint64_t value, int size)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + static_cast<std::size_t>(size));
    writeBigEndian(
        {reinterpret_cast<std::uint8_t *>(bytes.data() + at), static_cast<std::size_t>(size)},
        value);
}

} // namespace

FrameWriter::FrameWriter(std::uint8_t kind, std::uint8_t version) : bytes_(LengthSize, '\0')
{
    u8(version);
    u8(kind);
}

FrameWriter &FrameWriter::u8(std::uint8_t value)
{
    bytes_.push_back(static_cast<char>(value));
    return *this;
}

FrameWriter &FrameWriter::u32(std::uint32_t value)
{
    appendBigEndian(bytes_, value, 4);
    return *this;
}

FrameWriter &FrameWriter::u64(std::uint64_t value)
{
    appendBigEndian(bytes_, value, 8);
    return *this;
}

FrameWriter &FrameWriter::f64(double value)
{
    return u64(std::bit_cast<std::uint64_t>(value));
}

FrameWriter &FrameWriter::text(std::string_view value)
{
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_.append(value);
    return *this;
}

std::string FrameWriter::finish()
{
    const std::uint64_t length = bytes_.size() - LengthSize;
    std::string prefix;
    appendBigEndian(prefix, length, LengthSize);
    bytes_.replace(0, LengthSize, prefix);
    return std::move(bytes_);
}

bool FieldReader::take(std::size_t count, std::string_view &taken)
{
    if (!ok_ || rest_.size() < count) {
        ok_ = false;
        return false;
    }
    taken = rest_.substr(0, count);
    rest_.remove_prefix(count);
    return true;
}

std::uint8_t FieldReader::u8()
{
    std::string_view bytes;
    return take(1, bytes) ? static_cast<std::uint8_t>(bytes[0]) : 0;
}

std::uint32_t FieldReader::u32()
{
    std::string_view bytes;
    return take(4, bytes) ? static_cast<std::uint32_t>(bigEndian(bytes)) : 0;
}

std::uint64_t FieldReader::u64()
{
    std::string_view bytes;
    return take(8, bytes) ? bigEndian(bytes) : 0;
}

double FieldReader::f64()
{
    return std::bit_cast<double>(u64());
}

std::string FieldReader::text()
{
    const std::uint32_t length = u32();
    std::string_view bytes;
    return take(length, bytes) ? std::string(bytes) : std::string();
}

void FrameReader::feed(std::string_view bytes)
{
    if (broken_)
        return;
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next()
{
    if (broken_)
        return std::nullopt;
    const std::string_view pending = std::string_view(buffer_).substr(start_);
    if (pending.size() < LengthSize)
        return std::nullopt;
    const std::uint64_t length = bigEndian(pending.substr(0, LengthSize));
    if (length < HeadSize || length > largestFrame_) {
        broken_ = true;
        return std::nullopt;
    }
    if (pending.size() - LengthSize < length)
        return std::nullopt;
    Frame frame;
    frame.version = static_cast<std::uint8_t>(pending[LengthSize]);
    frame.kind = static_cast<std::uint8_t>(pending[LengthSize + 1]);
    frame.fields = std::string(pending.substr(LengthSize + HeadSize, length - HeadSize));
    start_ += LengthSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 64 * 1024) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return frame;
}

} // namespace wire
