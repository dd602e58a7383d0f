// The flag check boxes and their tool tips in res/ say what the flag table says.
#include "res/Resources.h"
#include "settings/PolyFlagTable.h"

#include <gtest/gtest.h>

namespace {

TEST(FlagResources, CheckBoxCaptionsAndTipsAgreeWithTheFlagTable)
{
    const res::DialogTemplate& advanced = *res::FindDialog(res::IDD_ADVANCED);
    for (const PolyFlagRow& row : PolyFlagTable) {
        const res::ControlTemplate* box = res::FindControl(advanced, row.checkBoxId);
        ASSERT_NE(box, nullptr) << row.name;
        EXPECT_EQ(box->kind, res::ControlKind::CheckBox);
        EXPECT_EQ(box->text, row.name);
        ASSERT_NE(res::FindString(row.toolTipId), nullptr) << row.name;
        EXPECT_EQ(res::FindString(row.toolTipId), row.toolTip);
    }
}

} // namespace
