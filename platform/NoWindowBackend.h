// The implementation for where no window can be shown; also the one a
// program answers with until it has opened its windows.
#pragma once

#include "platform/Backend.h"

namespace platform {

Backend& NoWindowBackend();

} // namespace platform
