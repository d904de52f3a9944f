#include "engine/platform/FontFiles.h"

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

const char* const kJapaneseFamily = "Noto Sans CJK JP";
const char* const kJapaneseFile = "fonts/NotoSansCJKjp-Regular.otf";
// Every other family falls back to Liberation Sans, as fontconfig does for "Arial".
const char* const kLatinFile = "fonts/LiberationSans-Regular.ttf";

}  // namespace

std::string FontFiles::find(const std::string& family) {
    const FileUtils* files = FileUtils::getInstance();
    std::string name = family == kJapaneseFamily ? kJapaneseFile : kLatinFile;
    return files->isFileExist(name) ? files->fullPathForFilename(name) : "";
}

}  // namespace engine
