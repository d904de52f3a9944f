/*
 * Reads property lists under fixed limits and writes them back as XML. readFile checks in stages,
 * each before the work that depends on it: the file length, the raw object table, the parsed
 * tree's depth and its text. The tree it returns belongs to the PlistDocument, which frees it when
 * destroyed.
 */
#include "tools/stages/PlistDocument.h"

#include <fstream>
#include <iterator>

#include "engine/platform/BinaryPlistNodes.h"
#include "engine/platform/PlistLimits.h"
#include "engine/platform/PlistShape.h"
#include "tools/stages/StageFileError.h"

PlistDocument PlistDocument::readFile(const std::string& path) {
    // Opening at the end makes tellg report the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw StageFileError(path, "cannot be opened");
    const std::streamoff length = in.tellg();
    if (length < 0) throw StageFileError(path, "cannot be read");
    using engine::PlistLimits;
    // The limit is applied before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uintmax_t>(length) > PlistLimits::kMaxBytes)
        throw StageFileError(path, "too large for a stage or map file");
    std::string bytes(static_cast<std::size_t>(length), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), length)) throw StageFileError(path, "cannot be read");

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // Objects in a binary property list refer to each other by index, so a small file can unfold
    // into a huge tree. The raw bytes are therefore measured before libplist builds anything.
    if (!engine::BinaryPlistNodes::fitWithin(data, bytes.size(), PlistLimits::kMaxNodes, PlistLimits::kMaxDepth)) {
        throw StageFileError(path, "expands to more than " + std::to_string(PlistLimits::kMaxNodes) +
                                       " nodes or its object table is broken");
    }
    plist_t root = nullptr;
    // An empty file skips the parser and leaves root null, so it is reported as not being a
    // property list.
    if (!bytes.empty()) plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (root == nullptr) throw StageFileError(path, "not a property list");
    // Takes ownership at once, so the throws below still free the tree.
    const PlistDocument document(root);
    if (!engine::PlistShape::nestsWithin(root, PlistLimits::kMaxDepth)) {
        throw StageFileError(path, "nests deeper than " + std::to_string(PlistLimits::kMaxDepth) + " levels");
    }
    // Reading a key that holds a NUL would abort in libplist.
    if (engine::PlistShape::hasNulInText(root)) throw StageFileError(path, "a key or a string holds a NUL character");
    // document frees its own tree on return and cannot be copied, so the caller gets a separate
    // copy of the tree.
    return PlistDocument(plist_copy(root));
}

std::string PlistDocument::toXml() const {
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root_, &xml, &length);
    // The buffer was allocated by libplist, so its text is copied out before libplist frees it.
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}

void PlistDocument::writeFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string xml = toXml();
    out.write(xml.data(), static_cast<std::streamsize>(xml.size()));
    if (!out) throw StageFileError(path, "cannot be written");
}
