/*
 * Finds a text by number in one of two places, the flag table for the flag rows' tool tips and a
 * short list here for the rest.
 */
#include "res/Resources.h"
#include "res/FlagResources.h"

#include <iterator>

namespace res {
namespace {

struct StringEntry {
    int id;
    const char* text;
};

// Searched from the top, so order is free, but a second entry with the same id would never be
// found.
constexpr StringEntry kStrings[] = {
    {IDS_ABOUTBOX, "About Polyquill Convertor"},
    {IDS_TIP_ASE_NAME, "Name of ASE file to convert"},
    {IDS_TIP_T3D_NAME, "Name of T3D file to create"},
    {IDS_TIP_BROWSE_ASE, "Open ASE file"},
    {IDS_TIP_BROWSE_T3D, "Choose location of T3D file"},
    {IDS_TIP_ADVANCED, "Advanced options"},
    {IDS_TIP_EXIT, "Exit application"},
    {IDS_TIP_CONVERT, "Convert ASE file to T3D file"},
    {IDS_TIP_DERIVE_FLAGS, "Polygon flags in T3D file will be based on ASE polygon settings"},
    {IDS_TIP_CUSTOM_FLAGS, "Polygon flags in T3D will be those shown below"},
    {IDS_TIP_ASSUME_256, "Uses default Unreal texture dimensions of 256 x 256 pixels"},
    {IDS_TIP_PROMPT_SIZE, "During conversion you will be prompted for each texture dimensions"},
    {IDS_TIP_CUSTOM_SIZE, "Use custom texture dimensions"},
    {IDS_TIP_HEIGHT, "Height of texture in pixels"},
    {IDS_TIP_WIDTH, "Width of texture in pixels"},
};

} // namespace

// The flag rows' tool tips come from the flag table.
const char* FindString(int id)
{
    // With 31 rows the range is 109 to 139, and 111 gives row 2. The lower bound must be tested
    // before the cast, which would turn a negative difference into a huge index. As with the
    // names, the tool tips must end in a null character.
    if (id >= IDS_TIP_FIRST_FLAG && id < IDS_TIP_FIRST_FLAG + static_cast<int>(kPolyFlagCount))
        return PolyFlagTable[static_cast<std::size_t>(id - IDS_TIP_FIRST_FLAG)].toolTip.data();
    for (const StringEntry& entry : kStrings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

} // namespace res
