// The stage tool's checker on a folder whose stage 1 is the input (the other stages are missing).
#include "FuzzFiles.h"
#include "tools/stages/StageChecker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFiles::instance().write("1.plist", data, size);
    StageChecker(FuzzFiles::instance().folder()).problems();
    return 0;
}
