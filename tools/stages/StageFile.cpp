/*
 * Converts a Stage to and from its property list. Reading takes the root entry first, then the
 * size, which fixes how many block keys to expect, then the blocks, the par and the line, and ends
 * by looking for keys that do not belong; the helpers throw StageFileError at the first problem,
 * so a Stage is built from checked values. Writing builds one tree in toPlist, which both toXml
 * and write hand to PlistDocument.
 */
#include "tools/stages/StageFile.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "game/rules/Colours.h"
#include "game/rules/StageRules.h"
#include "tools/stages/PlistDocument.h"
#include "tools/stages/StageFileError.h"

namespace {

constexpr std::string_view kRootPrefix = "stage_";

// The number after "stage_", or 0 when the key is not of that form.
int stageNumberOfKey(std::string_view key) {
    if (!key.starts_with(kRootPrefix)) return 0;
    const std::string_view digits = key.substr(kRootPrefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Comparing end with the end of the text refuses trailing characters, as in "stage_4x".
    // Refusing a leading zero leaves one spelling per number, so "stage_04" is not taken for stage
    // 4, and frees 0 to mean failure.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.starts_with('0')) return 0;
    return number;
}

// The integer under key, which must lie within low..high.
int readInteger(const std::string& path, plist_t dict, const std::string& key, std::uint64_t low, std::uint64_t high) {
    plist_t node = plist_dict_get_item(dict, key.c_str());
    if (node == nullptr) throw StageFileError(path, key, "missing");
    if (plist_get_node_type(node) != PLIST_UINT) throw StageFileError(path, key, "not an integer");
    std::uint64_t value = 0;
    plist_get_uint_val(node, &value);
    // The range is checked on the 64-bit value, before the cast to int, so a huge number is
    // refused and not wrapped into range.
    if (value < low || value > high) {
        throw StageFileError(
            path, key, std::to_string(value) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return static_cast<int>(value);
}

// The one entry of the root dictionary and the stage number in its key.
std::pair<plist_t, int> stageEntry(const std::string& path, plist_t root) {
    if (plist_get_node_type(root) != PLIST_DICT) throw StageFileError(path, "the root is not a dictionary");
    // With exactly one entry, the single plist_dict_next_item call below is sure to yield a key.
    if (plist_dict_get_size(root) != 1)
        throw StageFileError(path, "the root must hold exactly one key, \"stage_<number>\"");
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root, &iter);
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root, iter, &key, &value);
    // libplist leaves the iterator and the key string to the caller to free, while value still
    // belongs to the tree. The key is copied before it is freed because the error messages need
    // it.
    free(iter);
    const std::string keyText = key;
    free(key);
    const int number = stageNumberOfKey(keyText);
    if (number == 0) throw StageFileError(path, keyText, "the root key must be \"stage_<number>\"");
    if (plist_get_node_type(value) != PLIST_DICT) throw StageFileError(path, keyText, "not a dictionary");
    return {value, number};
}

// The colour codes under "line", or none when the key is absent.
std::vector<int> readLine(const std::string& path, plist_t dict) {
    plist_t node = plist_dict_get_item(dict, StageFile::kLineKey);
    if (node == nullptr) return {};
    if (plist_get_node_type(node) != PLIST_ARRAY) throw StageFileError(path, StageFile::kLineKey, "not an array");
    const std::uint32_t count = plist_array_get_size(node);
    if (count > StageRules::kMaxBest)
        throw StageFileError(path, StageFile::kLineKey, "longer than " + std::to_string(StageRules::kMaxBest));
    std::vector<int> line;
    for (std::uint32_t k = 0; k < count; ++k) {
        plist_t item = plist_array_get_item(node, k);
        // Positions count from 0, so a bad third entry is reported as "line/2".
        const std::string key = std::string(StageFile::kLineKey) + "/" + std::to_string(k);
        if (plist_get_node_type(item) != PLIST_UINT) throw StageFileError(path, key, "not an integer");
        std::uint64_t colour = 0;
        plist_get_uint_val(item, &colour);
        if (colour < Colours::kFirst || colour > Colours::kLast) {
            throw StageFileError(path, key, std::to_string(colour) + " is not a colour code 1..5");
        }
        line.push_back(static_cast<int>(colour));
    }
    return line;
}

// Every key is "size", "best", "line" or a block number 1..blockCount.
void rejectUnknownKeys(const std::string& path, plist_t dict, int blockCount) {
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    // The first stray key is remembered and thrown only after the loop, so that the iterator and
    // each key are freed first.
    std::string unknown;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        // A null key marks the end of the dictionary.
        if (key == nullptr) break;
        const std::string_view text = key;
        int block = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), block);
        // On a 3 x 3 board "9" is a block, but "10", "0" and "09" are not.
        const bool isBlock = error == std::errc() && end == text.data() + text.size() && block >= 1 &&
                             block <= blockCount && !text.starts_with('0');
        // text only views key, so the copy into unknown has to happen before key is freed.
        if (unknown.empty() && !isBlock && text != "size" && text != "best" && text != StageFile::kLineKey)
            unknown = text;
        free(key);
    }
    free(iter);
    if (!unknown.empty()) {
        throw StageFileError(path, unknown,
                             "unexpected; a board of " + std::to_string(blockCount) + " blocks has keys \"1\".." +
                                 "\"" + std::to_string(blockCount) + "\", \"size\", \"best\" and \"line\"");
    }
}

}  // namespace

Stage StageFile::read(const std::string& path) {
    const PlistDocument document = PlistDocument::readFile(path);
    // dict points into the tree held by document, which must therefore outlive every read below.
    const auto [dict, number] = stageEntry(path, document.root());
    const int size = readInteger(path, dict, "size", Board::kMinSize, StageRules::kMaxSize);
    const int blockCount = size * size;
    std::vector<std::uint8_t> colours(blockCount);
    for (int i = 0; i < blockCount; ++i) {
        // Keys count from 1 and cells from 0, so cell 0 is under "1". Inert is allowed here,
        // though not in the line.
        colours[i] =
            static_cast<std::uint8_t>(readInteger(path, dict, std::to_string(i + 1), Colours::kInert, Colours::kLast));
    }
    const int best = readInteger(path, dict, "best", 0, StageRules::kMaxBest);
    std::vector<int> line = readLine(path, dict);
    // Runs last, so a missing or bad expected key is reported ahead of a stray one.
    rejectUnknownKeys(path, dict, blockCount);
    return Stage{number, Board(size, std::move(colours)), best, std::move(line)};
}

std::string StageFile::toXml(const Stage& stage) { return PlistDocument(toPlist(stage)).toXml(); }

void StageFile::write(const std::string& path, const Stage& stage) { PlistDocument(toPlist(stage)).writeFile(path); }

// Setting or appending a node passes its ownership to the container, so the returned root owns the
// whole tree.
plist_t StageFile::toPlist(const Stage& stage) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "size", plist_new_uint(stage.board.size()));
    for (int i = 0; i < stage.board.cellCount(); ++i) {
        plist_dict_set_item(dict, std::to_string(i + 1).c_str(), plist_new_uint(stage.board.colourAt(i)));
    }
    plist_dict_set_item(dict, "best", plist_new_uint(stage.best));
    plist_t line = plist_new_array();
    for (int colour : stage.line) plist_array_append_item(line, plist_new_uint(colour));
    // An empty line is written as an empty array, which reads back the same as an absent key.
    plist_dict_set_item(dict, kLineKey, line);
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, (std::string(kRootPrefix) + std::to_string(stage.number)).c_str(), dict);
    return root;
}
