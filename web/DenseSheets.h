#pragma once
#include <memory>
#include <string>
#include <vector>

// Fetches the sprite sheets drawn for the canvas's pixels per design point into the asset folder before the
// game launches, so that a phone downloads only the set it shows; the plain sheets (2 pixels
// per point) come with the page's data. Each sheet's picture is fetched before its frame index,
// so a sheet is there whole or not at all, and the game falls back to the plain one.
class DenseSheets {
public:
    // `assetRoot`: where the game reads its assets.
    explicit DenseSheets(std::string assetRoot);
    ~DenseSheets();

    // Starts fetching the set for that many pixels per point (none for the plain set).
    void fetch(int pixelsPerPoint);
    // Every file has arrived or failed.
    bool isSettled() const { return _pending == 0; }

private:
    struct Request;
    void get(const std::string& name);
    static void arrived(void* request, void* data, int size);
    static void failed(void* request);

    std::string _assetRoot;
    std::vector<std::string> _sheets;
    std::string _folder;
    int _pending = 0;
    std::vector<std::unique_ptr<Request>> _requests;
};
