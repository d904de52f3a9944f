#pragma once

#include <plist/plist.h>

#include <string>

// Owns one property-list tree and moves it between files and XML text.
class PlistDocument {
public:
    explicit PlistDocument(plist_t root) : root_(root) {}
    ~PlistDocument() { plist_free(root_); }
    PlistDocument(const PlistDocument&) = delete;
    PlistDocument& operator=(const PlistDocument&) = delete;

    // Throws StageFileError when the file cannot be read or holds no property list.
    static PlistDocument readFile(const std::string& path);

    plist_t root() const { return root_; }
    std::string toXml() const;
    // Throws StageFileError when the file cannot be written.
    void writeFile(const std::string& path) const;

private:
    plist_t root_;
};
