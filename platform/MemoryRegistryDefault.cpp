// The default store of programs that link the in-memory registry (tests).
#include "platform/RegistryStore.h"

RegistryStore& DefaultRegistryStore()
{
    static MemoryRegistryStore store;
    return store;
}
