/*
 * Walks a parsed libplist tree to judge its nesting depth, and searches its XML form for NUL
 * characters.
 */
#include "engine/platform/PlistShape.h"

#include <cstring>

namespace engine {

bool PlistShape::nestsWithin(plist_t node, int levels) {
    const plist_type type = plist_get_node_type(node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) return true;
    // Empty containers count as well: an empty array inside an array fails for levels = 1.
    if (levels == 0) return false;
    bool within = true;
    forEachChild(node, [&](plist_t child) { within = within && nestsWithin(child, levels - 1); });
    return within;
}

bool PlistShape::hasNulInText(plist_t root) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    const bool found = xml && std::memchr(xml, 0, length) != nullptr;
    plist_to_xml_free(xml);
    return found;
}

}  // namespace engine
