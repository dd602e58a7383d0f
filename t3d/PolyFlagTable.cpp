/*
 * Translates between chosen table rows and a flag word; rows sharing a bit come back together, so
 * choosing PF_BigWavy alone also shows PF_SpecialPolygon.
 */
#include "t3d/PolyFlagTable.h"

PolyFlags ComposePolyFlags(const PolyFlagChoice& chosen)
{
    PolyFlags word = 0;
    for (std::size_t i = 0; i < kPolyFlagCount; ++i)
        if (chosen[i])
            word |= PolyFlagTable[i].value;
    return word;
}

bool ShowsPolyFlag(PolyFlags word, const PolyFlagRow& row)
{
    // PF_NoOcclude is 0x47, so 0x45, which lacks 0x2, doesn't show it.
    return (word & row.value) == row.value;
}

PolyFlagChoice ShowPolyFlags(PolyFlags word)
{
    PolyFlagChoice shown{};
    for (std::size_t i = 0; i < kPolyFlagCount; ++i)
        shown[i] = ShowsPolyFlag(word, PolyFlagTable[i]);
    return shown;
}

const PolyFlagRow* FindPolyFlag(std::string_view name)
{
    for (const PolyFlagRow& row : PolyFlagTable)
        if (row.name == name)
            return &row;
    return nullptr;
}
