// The default store of programs that link the user's registry file.
#include "platform/FileRegistryStore.h"

RegistryStore& DefaultRegistryStore()
{
    static FileRegistryStore store(UserRegistryFilePath());
    return store;
}
