#include "core/devices/device_record.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<DeviceState, std::string_view>, 6> StateTexts{{
    {DeviceState::AnswersPing, "answers ping"},
    {DeviceState::AnswersOnlyArp, "answers only ARP"},
    {DeviceState::Conflict, "conflict"},
    {DeviceState::Moved, "moved"},
    {DeviceState::OtherCard, "other card"},
    {DeviceState::Gone, "gone"},
}};

} // namespace

std::string_view deviceStateText(DeviceState state)
{
    for (const auto &[known, text] : StateTexts)
        if (known == state)
            return text;
    return {};
}

std::optional<DeviceState> deviceStateFromText(std::string_view text)
{
    for (const auto &[state, known] : StateTexts)
        if (known == text)
            return state;
    return std::nullopt;
}
