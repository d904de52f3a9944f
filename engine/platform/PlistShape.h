#pragma once
#include <plist/plist.h>

#include <cstdlib>

namespace engine {

// Checks a parsed property-list tree before its keys are read or it is walked recursively.
// Depends on libplist only, so the stage tool shares it.
class PlistShape {
public:
    // True when arrays and dictionaries nest at most `levels` deep, node itself being the first
    // level (a value that is neither is 0 deep).
    static bool nestsWithin(plist_t node, int levels);
    // True when a key or a string holds a NUL character. libplist asserts (and aborts) when
    // such a key is read; its XML writer copies each key and string whole, so a NUL in the
    // XML text finds one safely. Call it only on a tree that nestsWithin a modest depth.
    static bool hasNulInText(plist_t root);

    // Calls visit(child) for each element of an array or each value of a dictionary, in order,
    // through libplist's iterators (indexing a parsed binary array is linear per item). The keys
    // are not read.
    template <class Visit>
    static void forEachChild(plist_t container, Visit visit);
};

template <class Visit>
void PlistShape::forEachChild(plist_t container, Visit visit) {
    if (plist_get_node_type(container) == PLIST_ARRAY) {
        plist_array_iter iter = nullptr;
        plist_array_new_iter(container, &iter);
        for (plist_t item = nullptr; plist_array_next_item(container, iter, &item), item;) visit(item);
        std::free(iter);
    } else if (plist_get_node_type(container) == PLIST_DICT) {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(container, &iter);
        for (plist_t item = nullptr; plist_dict_next_item(container, iter, nullptr, &item), item;) visit(item);
        std::free(iter);
    }
}

}  // namespace engine
