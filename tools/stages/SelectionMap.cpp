/*
 * Converts between a list of pin places and the stage map file. toXml and write build a tree with
 * toPlist and hand it to a temporary PlistDocument, which outputs and then frees it. read goes the
 * other way, checking the root and the number of keys before readX checks each entry.
 */
#include "tools/stages/SelectionMap.h"

#include <cstdio>
#include <cstdlib>

#include "tools/stages/PlistDocument.h"
#include "tools/stages/StageFileError.h"

namespace {

// The caller must free the returned root. Setting an entry in a dictionary hands the entry over,
// so freeing the root frees them all.
plist_t toPlist(const std::vector<double>& xs) {
    plist_t root = plist_new_dict();
    for (std::size_t k = 0; k < xs.size(); ++k) {
        char text[16];
        // Places are kept to two decimals, so 0.4249 is stored as "0.42" and reads back as 0.42.
        std::snprintf(text, sizeof text, "%.2f", xs[k]);
        plist_t entry = plist_new_dict();
        plist_dict_set_item(entry, "x", plist_new_string(text));
        plist_dict_set_item(root, std::to_string(k + 1).c_str(), entry);
    }
    return root;
}

// The nodes and the text pointer still belong to root, so nothing is freed here and the tree must
// outlive the call. Each type is checked before the node is used as that type.
double readX(const std::string& path, plist_t root, const std::string& stageKey) {
    plist_t entry = plist_dict_get_item(root, stageKey.c_str());
    if (entry == nullptr) throw StageFileError(path, stageKey, "missing");
    if (plist_get_node_type(entry) != PLIST_DICT) throw StageFileError(path, stageKey, "not a dictionary");
    plist_t x = plist_dict_get_item(entry, "x");
    const std::string key = stageKey + "/x";
    if (x == nullptr) throw StageFileError(path, key, "missing");
    if (plist_get_node_type(x) != PLIST_STRING) throw StageFileError(path, key, "not a string");
    const char* text = plist_get_string_ptr(x, nullptr);
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // The whole text has to be a number: "" fails because nothing was parsed, and "0.42px" because
    // parsing stopped at the p. The range is left to the caller.
    if (end == text || *end != '\0') throw StageFileError(path, key, "\"" + std::string(text) + "\" is not a number");
    return value;
}

}  // namespace

std::string SelectionMap::toXml(const std::vector<double>& xs) { return PlistDocument(toPlist(xs)).toXml(); }

void SelectionMap::write(const std::string& path, const std::vector<double>& xs) {
    PlistDocument(toPlist(xs)).writeFile(path);
}

std::vector<double> SelectionMap::read(const std::string& path, int stageCount) {
    const PlistDocument document = PlistDocument::readFile(path);
    if (plist_get_node_type(document.root()) != PLIST_DICT) throw StageFileError(path, "the root is not a dictionary");
    const auto keyCount = plist_dict_get_size(document.root());
    // Together with the loop below this rules out stray keys: if the count is right and every
    // stage from 1 up is found, there is no room for another key.
    if (keyCount != static_cast<std::uint32_t>(stageCount)) {
        throw StageFileError(path, "holds " + std::to_string(keyCount) + " keys; it needs one per stage, \"1\"..\"" +
                                       std::to_string(stageCount) + "\"");
    }
    std::vector<double> xs;
    // Going upwards makes the first bad stage the one reported, and puts stage k + 1 at xs[k].
    for (int stage = 1; stage <= stageCount; ++stage) xs.push_back(readX(path, document.root(), std::to_string(stage)));
    return xs;
}
