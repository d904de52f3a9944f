/*
 * Resolves file names against the resource root and its search paths, reads whole files and turns
 * property lists into Value trees. Each lookup starts afresh at fullPathForFilename, with nothing
 * cached, so a changed root or search path counts from the next call. The property-list getters go
 * through readPlistRoot, which applies the limits and checks, and only then convert the tree and
 * free it. A failed read is logged and gives an empty result.
 */
#include "engine/platform/FileUtils.h"

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/platform/BinaryPlistNodes.h"
#include "engine/platform/Log.h"
#include "engine/platform/PlistLimits.h"
#include "engine/platform/PlistShape.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// The error_code overload turns a failed status query into false instead of an exception. Folders
// do not count, so one that bears the wanted name does not end the search.
bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// nullopt means the file could not be opened; an empty file gives an empty vector, which lets
// callers tell the two apart.
std::optional<std::vector<unsigned char>> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Declared ahead because the three converters call each other. Their recursion has no depth check
// of its own and relies on readPlistRoot having refused deeper trees.
Value valueFromPlist(plist_t node);

ValueMap mapFromPlist(plist_t dict) {
    ValueMap map;
    PlistShape::forEachChild(dict, [&](plist_t item) {
        char* key = nullptr;
        // libplist allocates the key's text, so it is freed once the entry is made; free accepts
        // the null of an item without a key.
        plist_get_key_val(plist_dict_item_get_key(item), &key);
        if (key) map.emplace(key, valueFromPlist(item));
        std::free(key);
    });
    return map;
}

ValueVector vectorFromPlist(plist_t array) {
    ValueVector vector;
    vector.reserve(plist_array_get_size(array));
    PlistShape::forEachChild(array, [&](plist_t item) { vector.push_back(valueFromPlist(item)); });
    return vector;
}

Value valueFromPlist(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        case PLIST_UINT: {
            uint64_t number = 0;
            plist_get_uint_val(node, &number);
            // Numbers come out of libplist unsigned and are taken as signed here:
            // 18446744073709551615 becomes -1.
            return Value(static_cast<long long>(number));
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            // The pointer belongs to the node, so the text is copied before the tree is freed.
            const char* text = plist_get_string_ptr(node, &length);
            return Value(std::string(text, length));
        }
        case PLIST_DICT:
            return Value(mapFromPlist(node));
        case PLIST_ARRAY:
            return Value(vectorFromPlist(node));
        // Other kinds, such as dates and raw data, become a default Value; in an array they still
        // take a slot, so later indices do not shift.
        default:
            return Value();
    }
}

// The parsed root of a property-list file, or null (logged) when there is none of the wanted kind.
plist_t readPlistRoot(const FileUtils& files, const std::string& name, plist_type wanted) {
    std::string path = files.fullPathForFilename(name);
    if (path.empty()) {
        log("FileUtils: property list '%s' not found", name.c_str());
        return nullptr;
    }
    std::error_code error;
    if (fs::file_size(path, error) > PlistLimits::kMaxBytes) {
        log("FileUtils: property list '%s' is larger than %ju bytes", path.c_str(), PlistLimits::kMaxBytes);
        return nullptr;
    }
    auto data = readWholeFile(path);
    if (!data) {
        log("FileUtils: property list '%s' cannot be read", path.c_str());
        return nullptr;
    }
    // Has to come before the parse, because libplist expands shared objects while it builds the
    // tree.
    if (!BinaryPlistNodes::fitWithin(data->data(), data->size(), PlistLimits::kMaxNodes, PlistLimits::kMaxDepth)) {
        log("FileUtils: property list '%s' expands to more than %ju nodes or its object table is broken", path.c_str(),
            static_cast<std::uintmax_t>(PlistLimits::kMaxNodes));
        return nullptr;
    }
    plist_t root = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data->data()), static_cast<uint32_t>(data->size()), &root);
    if (!root) {
        log("FileUtils: property list '%s' does not parse", path.c_str());
        return nullptr;
    }
    if (plist_get_node_type(root) != wanted) {
        log("FileUtils: property list '%s' has no %s at its root", path.c_str(),
            wanted == PLIST_DICT ? "dictionary" : "array");
        // The root is owned here until it is returned, so each refusal after the parse frees it;
        // the caller frees the one it gets.
        plist_free(root);
        return nullptr;
    }
    // The NUL check below and the recursive conversion both need a tree of bounded depth, so this
    // goes first.
    if (!PlistShape::nestsWithin(root, PlistLimits::kMaxDepth)) {
        log("FileUtils: property list '%s' nests deeper than %d levels", path.c_str(), PlistLimits::kMaxDepth);
        plist_free(root);
        return nullptr;
    }
    if (PlistShape::hasNulInText(root)) {
        log("FileUtils: property list '%s' has a NUL character in a key or a string", path.c_str());
        plist_free(root);
        return nullptr;
    }
    return root;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setResourceRoot(const std::string& directory) {
    // Absolute, so that a full path found below it names the same file when looked up again.
    std::error_code error;
    fs::path absolute = fs::absolute(directory, error);
    // Normalising works on the text alone: with /app as the current folder, "assets/../data"
    // becomes "/app/data". If no absolute path can be made, the directory is kept as given.
    _root = error ? directory : absolute.lexically_normal().string();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { _searchPaths = paths; }

void FileUtils::setWritablePath(const std::string& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) log("FileUtils: cannot create writable path '%s': %s", directory.c_str(), error.message().c_str());
    _writablePath = directory;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    fs::path given(name);
    if (given.is_absolute()) return isRegularFile(given) ? name : "";
    for (const std::string& searchPath : _searchPaths) {
        // With root /app, search path "hd" and name "a.png" this tries /app/hd/a.png, then the
        // other search paths, and /app/a.png last. An absolute search path replaces the root in
        // the join.
        fs::path candidate = fs::path(_root) / searchPath / given;
        if (isRegularFile(candidate)) return candidate.string();
    }
    fs::path inRoot = fs::path(_root) / given;
    return isRegularFile(inRoot) ? inRoot.string() : "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<unsigned char> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    auto data = path.empty() ? std::nullopt : readWholeFile(path);
    if (!data) {
        log("FileUtils: cannot read '%s'", name.c_str());
        return {};
    }
    return *data;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    plist_t root = readPlistRoot(*this, name, PLIST_DICT);
    if (!root) return {};
    ValueMap map = mapFromPlist(root);
    plist_free(root);
    return map;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    plist_t root = readPlistRoot(*this, name, PLIST_ARRAY);
    if (!root) return {};
    ValueVector vector = vectorFromPlist(root);
    plist_free(root);
    return vector;
}

}  // namespace engine
