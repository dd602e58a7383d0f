/*
 * Cuts a name at its first dot; without one, npos makes substr keep everything.
 */
#include "t3d/StemOf.h"

std::string StemOf(std::string_view name)
{
    return std::string(name.substr(0, name.find('.')));
}
