// GetBackend for a program without windows. It lives in a static library
// linked after every other, so a program that links a real implementation
// (an object library) or answers GetBackend itself never pulls it in.
#include "platform/NoWindowBackend.h"

platform::Backend& platform::GetBackend()
{
    return NoWindowBackend();
}
