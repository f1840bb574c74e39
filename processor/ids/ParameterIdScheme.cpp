// The parameter id scheme shared by every subsystem.
#include "ParameterIdScheme.h"

namespace ParameterIdScheme
{
namespace
{
std::string joined (std::string_view text, std::string_view separator, int number)
{
    std::string result (text);
    result += separator;
    result += std::to_string (number);
    return result;
}
} // namespace

std::string slotId (std::string_view baseId, int slotIndex)
{
    return slotIndex <= 0 ? std::string (baseId) : joined (baseId, "_s", slotIndex + 1);
}

std::string slotName (std::string_view baseName, int slotIndex)
{
    return slotIndex <= 0 ? std::string (baseName) : joined (baseName, " ", slotIndex + 1);
}

std::string_view baseIdOf (std::string_view parameterId)
{
    // No base id contains "_s", so the first occurrence marks the slot suffix.
    return parameterId.substr (0, parameterId.find ("_s"));
}

std::string sectionId (std::string_view prefix, int section)
{
    return joined (prefix, "", section);
}

std::string sectionLaneId (std::string_view prefix, int section, int lane)
{
    return joined (sectionId (prefix, section), "_", lane);
}
} // namespace ParameterIdScheme
