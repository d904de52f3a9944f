#pragma once
#include <memory>
#include <string>
#include <vector>

// Fetches the sprite sheets drawn for the canvas's pixels per design point into the asset
// folder before the game launches (those the page has not put there already), so that a phone
// downloads only the set it shows (the page's data holds none). Each sheet's picture is fetched
// before its frame index, so a sheet is there whole or not at all; a denser sheet that cannot be
// fetched is fetched from the plain set (2 pixels per point) instead, which the game then shows.
// A plain sheet that cannot be fetched leaves the game without it: the page says that the
// download failed.
class SpriteSheets {
public:
    // `assetRoot`: where the game reads its assets.
    explicit SpriteSheets(std::string assetRoot);
    ~SpriteSheets();

    // Starts fetching the set for that many pixels per point.
    void fetch(int pixelsPerPoint);
    // Every sheet has arrived, from one set or the other.
    bool isComplete() const { return _pending == 0 && !_failed; }

private:
    struct Request;
    void get(const std::string& folder, const std::string& name);
    static void arrived(void* request, void* data, int size);
    static void failed(void* request);
    void fallBack(const Request& request);

    std::string _assetRoot;
    std::vector<std::string> _sheets;
    int _pending = 0;
    bool _failed = false;
    std::vector<std::unique_ptr<Request>> _requests;
};
