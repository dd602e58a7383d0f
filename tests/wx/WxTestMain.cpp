// The wx tests need a display of their own: they run under Xvfb, started by
// scripts/stages/50-wx-xvfb.sh, which sets POLYQUILL_XVFB. Anywhere else they
// report themselves skipped, so no test clicks about on a user's desktop.
#include "platform/wx/WxSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("POLYQUILL_XVFB")) {
        std::cout << "skipped: the wx tests run under Xvfb (scripts/stages/50-wx-xvfb.sh)\n";
        return 77;
    }
    if (!pqwx::OpenDisplay()) {
        std::cerr << "cannot open the display " << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") << "\n";
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    pqwx::CloseDisplay();
    return result;
}
