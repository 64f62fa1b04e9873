#pragma once
// Internal helpers of the asset and scene libraries.

#include <string>
#include <typeinfo>

#include "platform/assets/assets.h"

namespace platform::assets::detail {

std::string Demangle(const char* name);
// The registered name of a type, or its C++ name.
std::string TypeName(const std::type_info& type);
std::string AssetTypeName(const Asset& asset);

}  // namespace platform::assets::detail
