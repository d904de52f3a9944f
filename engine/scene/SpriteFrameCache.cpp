/*
 * Loads sprite sheets into a shared table of named frames and hands the frames out by name.
 * addSpriteFramesWithFile() finds the sheet, checks its metadata, locates and measures the
 * texture, then turns each valid entry into a SpriteFrame that addSpriteFrame() stores. The
 * helpers above the class code parse the sheet's number texts and check that a frame fits its
 * texture. The table holds one reference to each stored frame until it is replaced or removed.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/PictureSize.h"

namespace engine {

namespace {

// Reads the numbers of a sheet text such as "{{1,2},{3,4}}" or "{5,6}". Only braces,
// commas, spaces and numbers are allowed, and exactly `count` numbers.
bool parseNumbers(const std::string& text, size_t count, std::vector<float>& numbers) {
    numbers.clear();
    const char* p = text.c_str();
    while (*p) {
        char c = *p;
        // Braces and commas merely separate numbers and their nesting is not checked:
        // "{{1,2},{3,4}}" and "1 2 3 4" both give 1, 2, 3, 4.
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float value = std::strtof(p, &end);
        // strtof() also reads words such as "inf" and "nan", hence the finite check. An unmoved
        // end pointer means that no number starts here.
        if (end == p || !std::isfinite(value)) return false;
        numbers.push_back(value);
        p = end;
    }
    return numbers.size() == count;
}

bool parseRect(const Value& value, Rect& rect) {
    std::vector<float> n;
    if (value.getType() != Value::Type::STRING || !parseNumbers(value.asString(), 4, n)) return false;
    rect = Rect(n[0], n[1], n[2], n[3]);
    // Only the size is checked here; the position is left to fitsInPicture(), which knows the
    // texture's size.
    return rect.size.width >= 0 && rect.size.height >= 0;
}

bool parsePoint(const Value& value, Vec2& point) {
    std::vector<float> n;
    if (value.getType() != Value::Type::STRING || !parseNumbers(value.asString(), 2, n)) return false;
    point = Vec2(n[0], n[1]);
    return true;
}

// The result points into the map, so it is valid only while that map lives and keeps the entry.
const Value* lookup(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// True when the frame's pixels lie inside the picture (a rotated frame's are turned) and its
// offset and untrimmed size are no larger than a picture may be.
bool fitsInPicture(const Rect& rect, bool rotated, const Vec2& offset, const Vec2& sourceSize,
                   const PictureSize& picture) {
    // A rotated frame listed as 100 x 40 covers 40 wide and 100 high in the texture, so the sides
    // are swapped before they are compared with it.
    const float width = rotated ? rect.size.height : rect.size.width;
    const float height = rotated ? rect.size.width : rect.size.height;
    const float limit = PictureSize::MAX_SIDE;
    return rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + width <= picture.width &&
           rect.origin.y + height <= picture.height && std::fabs(offset.x) <= limit && std::fabs(offset.y) <= limit &&
           sourceSize.x >= 0 && sourceSize.y >= 0 && sourceSize.x <= limit && sourceSize.y <= limit;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept so a file name can be appended directly: "ui/a.plist" gives "ui/", and a
    // path without a slash gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string findTexture(const std::string& sheetPath, const std::string& textureName) {
    FileUtils* files = FileUtils::getInstance();
    // A texture beside the sheet takes precedence over one with the same name found by the general
    // search. A name starting with a slash skips that first try.
    if (!textureName.empty() && textureName[0] != '/') {
        std::string besideSheet = directoryOf(sheetPath) + textureName;
        if (files->isFileExist(besideSheet)) return besideSheet;
    }
    return files->fullPathForFilename(textureName);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Created on the first call and never deleted, so it can still be used while other static
    // objects are being destroyed.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

// Problems with the sheet or its texture return false before any frame is added. A bad entry is
// only logged and skipped, so true does not mean that each frame was loaded.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    FileUtils* files = FileUtils::getInstance();
    std::string sheetPath = files->fullPathForFilename(plistName);
    if (sheetPath.empty()) {
        log("SpriteFrameCache: sprite sheet '%s' not found", plistName.c_str());
        return false;
    }
    // The pointers taken below lead into this map, so it has to stay alive and unchanged until the
    // loop ends.
    ValueMap sheet = files->getValueMapFromFile(sheetPath);
    const Value* frames = lookup(sheet, "frames");
    const Value* metadata = lookup(sheet, "metadata");
    if (!frames || frames->getType() != Value::Type::MAP || !metadata || metadata->getType() != Value::Type::MAP) {
        log("SpriteFrameCache: sprite sheet '%s' has no frames or metadata", plistName.c_str());
        return false;
    }
    const Value* textureName = lookup(metadata->asValueMap(), "textureFileName");
    if (!textureName || textureName->asString().empty()) {
        log("SpriteFrameCache: sprite sheet '%s' names no texture", plistName.c_str());
        return false;
    }
    // A sheet drawn at another density than the content scale says how many pixels make a point.
    float pixelsPerPoint = 0;
    if (const Value* density = lookup(metadata->asValueMap(), "pixelsPerPoint")) {
        pixelsPerPoint = density->asFloat();
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // values.
        if (!(pixelsPerPoint > 0)) {
            log("SpriteFrameCache: sprite sheet '%s' has a bad pixelsPerPoint; the content scale is used",
                plistName.c_str());
            pixelsPerPoint = 0;
        }
    }
    std::string texturePath = findTexture(sheetPath, textureName->asString());
    if (texturePath.empty()) {
        log("SpriteFrameCache: texture '%s' of sprite sheet '%s' not found", textureName->asString().c_str(),
            plistName.c_str());
        return false;
    }
    // Measured once, before the loop, because the bounds check of each frame needs the texture's
    // real size.
    auto picture = PictureSize::of(texturePath);
    if (!picture || picture->isTooLarge()) {
        log("SpriteFrameCache: texture '%s' of sprite sheet '%s' is not a picture (PNG or pixels) of at most %d pixels "
            "a side",
            texturePath.c_str(), plistName.c_str(), PictureSize::MAX_SIDE);
        return false;
    }

    for (const auto& [name, entry] : frames->asValueMap()) {
        const ValueMap& fields = entry.asValueMap();
        const Value* frameText = lookup(fields, "frame");
        Rect rect;
        if (entry.getType() != Value::Type::MAP || !frameText || !parseRect(*frameText, rect)) {
            log("SpriteFrameCache: sprite sheet '%s': frame '%s' has no valid rectangle; skipped", plistName.c_str(),
                name.c_str());
            continue;
        }
        Vec2 offset;
        // A missing offset is accepted and keeps the default, but one that is present and
        // malformed drops the frame.
        if (const Value* offsetText = lookup(fields, "offset"); offsetText && !parsePoint(*offsetText, offset)) {
            log("SpriteFrameCache: sprite sheet '%s': frame '%s' has a malformed offset; skipped", plistName.c_str(),
                name.c_str());
            continue;
        }
        // Without a "sourceSize" the picture counts as untrimmed and its original size is that of
        // the rectangle. Vec2 serves as the holder so that parsePoint() can fill it.
        Vec2 sourceSize(rect.size.width, rect.size.height);
        if (const Value* sizeText = lookup(fields, "sourceSize"); sizeText && !parsePoint(*sizeText, sourceSize)) {
            log("SpriteFrameCache: sprite sheet '%s': frame '%s' has a malformed source size; skipped",
                plistName.c_str(), name.c_str());
            continue;
        }
        const Value* rotatedValue = lookup(fields, "rotated");
        const bool rotated = rotatedValue && rotatedValue->asBool();
        if (!fitsInPicture(rect, rotated, offset, sourceSize, *picture)) {
            log("SpriteFrameCache: sprite sheet '%s': frame '%s' lies outside its %d x %d picture; skipped",
                plistName.c_str(), name.c_str(), picture->width, picture->height);
            continue;
        }
        // A pixelsPerPoint still at 0 makes the frame use the director's content scale factor. A
        // name already loaded from another sheet is replaced.
        addSpriteFrame(SpriteFrame::create(name, texturePath, rect, rotated, offset, Size(sourceSize.x, sourceSize.y),
                                           pixelsPerPoint),
                       name);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old entry is released: adding the same frame again under its name would
    // otherwise drop what may be its last reference.
    frame->retain();
    auto [it, inserted] = _frames.emplace(name, frame);
    // emplace() leaves an existing entry untouched, so a duplicate name is swapped by hand. A
    // sprite showing the old frame keeps it through its own reference.
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

// The caller gets no reference of its own and must retain the frame to keep it beyond a
// replacement or removeAllSpriteFrames(). A miss is logged, so use hasSpriteFrame() just to test
// for a name.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        log("SpriteFrameCache: unknown sprite frame '%s'", name.c_str());
        return nullptr;
    }
    return it->second;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    names.reserve(_frames.size());
    for (const auto& [name, frame] : _frames) names.push_back(name);
    return names;
}

bool SpriteFrameCache::hasSpriteFrame(const std::string& name) const { return _frames.count(name) != 0; }

void SpriteFrameCache::removeAllSpriteFrames() {
    // Gives up the table's references only; frames retained by sprites live on.
    for (auto& [name, frame] : _frames) frame->release();
    _frames.clear();
}

}  // namespace engine
