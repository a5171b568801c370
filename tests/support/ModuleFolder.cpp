// A test executable does not live in the program folder: it names that folder, so that the
// modules the build put there are found (the program itself looks beside its executable only).
#include "platform/system/Modules.h"

extern "C" const char* ZvModuleFolder() {
    return ZV_MODULE_FOLDER;
}
