#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The framing of what the window and the probe program say to each other over a pipe: each
// message is a frame of a 4-byte length (big-endian, counting what follows it), a 1-byte
// version, a 1-byte kind and the kind's fields. Numbers are big-endian; a text is its length (4
// bytes) and its bytes. Nothing in a frame is trusted: every read is bounded by the frame's own
// length.
namespace wire {

// Grows one frame; finish() writes its length in front.
class FrameWriter
{
public:
    FrameWriter(std::uint8_t kind, std::uint8_t version);

    FrameWriter &u8(std::uint8_t value);
    FrameWriter &u32(std::uint32_t value);
    FrameWriter &u64(std::uint64_t value);
    FrameWriter &i32(std::int32_t value) { return u32(static_cast<std::uint32_t>(value)); }
    FrameWriter &f64(double value);
    FrameWriter &text(std::string_view value);

    // The whole frame, length first; the writer is spent after it.
    std::string finish();

private:
    std::string bytes_;
};

// Reads the fields of one frame in order. Every read past the end or of a text longer than
// what is left fails, and after the first failure every later read fails too, so a caller
// checks ok() once at the end.
class FieldReader
{
public:
    explicit FieldReader(std::string_view fields) : rest_(fields) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    double f64();
    std::string text();

    // Every read succeeded and nothing is left over.
    bool ok() const { return ok_ && rest_.empty(); }

private:
    bool take(std::size_t count, std::string_view &taken);

    std::string_view rest_;
    bool ok_ = true;
};

struct Frame
{
    std::uint8_t version = 0;
    std::uint8_t kind = 0;
    std::string fields;
};

// Cuts a stream of bytes into frames. A frame longer than the limit, or too short to hold its
// version and kind, makes the stream broken for good: nothing it says after that can be trusted.
class FrameReader
{
public:
    explicit FrameReader(std::size_t largestFrame) : largestFrame_(largestFrame) {}

    void feed(std::string_view bytes);

    // The next whole frame, if one has arrived.
    std::optional<Frame> next();

    bool broken() const { return broken_; }
    // Bytes of a frame that has begun but not ended: a stream that ends here was cut off.
    bool midFrame() const { return buffer_.size() > start_; }

private:
    std::size_t largestFrame_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
};

} // namespace wire
