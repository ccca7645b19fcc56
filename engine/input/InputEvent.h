#pragma once
// One entry of the input event queue: a device's whole state record (State) or a slice of it at a byte offset
// (DeltaState), stamped with the input time it was queued at.

#include <cstdint>
#include <cstring>
#include <vector>

namespace eng {

enum class InputEventType {
    State,       // carries the device's whole state record
    DeltaState,  // carries bytes to write at stateOffset, the rest of the state is kept
};

struct InputEvent {
    InputEventType type = InputEventType::State;
    int deviceId = 0;
    double time = 0.0;  // input time in seconds (InputSystem::CurrentTime when queued)
    uint32_t stateOffset = 0;
    std::vector<uint8_t> data;

    bool IsStateEvent() const { return type == InputEventType::State; }
    bool IsDeltaStateEvent() const { return type == InputEventType::DeltaState; }

    // Copies the payload into a record of type T; false when the sizes differ.
    template <typename T>
    bool ReadAs(T& out) const {
        if (data.size() != sizeof(T)) return false;
        std::memcpy(&out, data.data(), sizeof(T));
        return true;
    }
};

}  // namespace eng
