/*
 * Replaces control bytes in a name's stem and detects them in uncut text, both by the one
 * predicate IsControlByte.
 */
#include "t3d/WrittenName.h"

#include "base/Text.h"
#include "t3d/StemOf.h"

#include <algorithm>

std::string WrittenName(std::string_view name)
{
    std::string written = StemOf(name);
    std::replace_if(written.begin(), written.end(), IsControlByte, '_');
    return written;
}

bool HoldsControlBytes(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), IsControlByte);
}
