/*
 * Hands the loading program one constant table: a version to check, and functions that open, close
 * and reach the display.
 */
#include "platform/wx/WxModule.h"

#include "platform/wx/WxSession.h"

namespace {

platform::Backend* TheBackend()
{
    return &platform::GetBackend();
}

constexpr pqwx::ModuleEntry kEntry{pqwx::kModuleVersion, &pqwx::OpenDisplay, &pqwx::CloseDisplay, &TheBackend};

} // namespace

extern "C" __attribute__((visibility("default"))) const pqwx::ModuleEntry* polyquill_wx_module()
{
    return &kEntry;
}
