#pragma once
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// A sheet picture decoded from its PNG file, with a map of its fully opaque pixels, row by row.
struct DecodedSheet {
    SDL_Surface* picture = nullptr;  // nullptr when it cannot be decoded (logged)
    std::vector<bool> opaque;
};

// Decodes sheet pictures ahead of their first drawing, so that opening a screen that shows a sheet
// for the first time only makes its texture: on a thread of its own, or where there are no
// threads (the browser without shared memory) one at a time when one decoded is asked for.
class SheetDecoder {
public:
    SheetDecoder() = default;
    ~SheetDecoder();
    SheetDecoder(const SheetDecoder&) = delete;
    SheetDecoder& operator=(const SheetDecoder&) = delete;

    // Decodes the pictures, in order, on the decoder's thread.
    void decodeAhead(std::vector<std::string> paths);
    // The picture of path (the caller frees it), decoded now when no one has begun it yet, after
    // the decoder's thread is done with it when it has.
    DecodedSheet take(const std::string& path);
    // One picture the thread has decoded, without waiting (without threads: the next one,
    // decoded now); false when there is none now.
    bool takeDecoded(std::string& path, DecodedSheet& sheet);
    // Decodes a picture on the calling thread.
    static DecodedSheet decode(const std::string& path);

private:
    void decodeQueued();

    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _decodedOne;
    std::deque<std::string> _queued;
    std::string _decoding;  // by the thread, now
    std::map<std::string, DecodedSheet> _decoded;
    bool _stopping = false;
};

}  // namespace engine
