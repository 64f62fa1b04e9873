#pragma once
// Components that the storage systems persist implement ISavableData.

#include <cstdint>
#include <variant>

namespace Core::DataStorage {

// The value of a savable component as stored: a 32-bit integer or a boolean.
using SavableValue = std::variant<int32_t, bool>;

class ISavableData {
public:
    virtual ~ISavableData() = default;
    virtual SavableValue GetValue() const = 0;
    // Stores a loaded value converted to the field's type (integer <-> boolean as 0/1, != 0).
    virtual void SetValue(const SavableValue& value) = 0;
};

}  // namespace Core::DataStorage
