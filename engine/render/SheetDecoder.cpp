/*
 * Decodes sheet pictures into SDL surfaces with a map of their opaque pixels, partly on a worker
 * thread. Paths enter _queued through decodeAhead, decodeQueued moves them one by one through
 * _decoding into _decoded, and take or takeDecoded hands the result over. _mutex guards this
 * shared state, but the slow decoding in the worker and in take runs with it unlocked. Whoever
 * takes a sheet owns its surface; the destructor frees those left in _decoded.
 */
#include "engine/render/SheetDecoder.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/platform/Log.h"
#include "engine/platform/PictureSize.h"
#include "engine/platform/PixelFile.h"

namespace engine {

namespace {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool THREADS = false;
#else
constexpr bool THREADS = true;
#endif

// Reads 32-bit pictures with an alpha channel as they are; converts any other first.
std::vector<bool> opaquePixels(SDL_Surface* picture) {
    std::vector<bool> opaque;
    bool readable = picture->format->BytesPerPixel == 4 && picture->format->Amask != 0;
    SDL_Surface* pixels = readable ? picture : SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    // The map stays empty when the conversion fails; TextureCache::Sheet::isOpaque then finds a
    // size mismatch and answers false.
    if (!pixels) return opaque;
    Uint32 alpha = pixels->format->Amask;
    opaque.reserve(static_cast<size_t>(pixels->w) * pixels->h);
    for (int y = 0; y < pixels->h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
        // Opaque means that all alpha bits are set: under an ARGB8888 mask of 0xFF000000,
        // 0xFF102030 counts and 0xFE102030 does not.
        for (int x = 0; x < pixels->w; ++x) opaque.push_back((row[x] & alpha) == alpha);
    }
    if (pixels != picture) SDL_FreeSurface(pixels);
    return opaque;
}

// The pixels of a PixelFile of that size, as they are; nullptr when the file is shorter.
SDL_Surface* readPixelFile(const std::string& path, const PictureSize& size) {
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!picture) return nullptr;
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(PixelFile::HEADER_BYTES));
    const auto rowBytes = static_cast<std::streamsize>(size.width) * 4;
    for (int y = 0; y < size.height && file; ++y)
        file.read(static_cast<char*>(picture->pixels) + static_cast<size_t>(y) * picture->pitch, rowBytes);
    // A file that cannot be opened, a failed seek and a short read all end here. Reading exactly
    // the last bytes sets no error, so a file that ends with its last pixel passes.
    if (!file) {
        SDL_FreeSurface(picture);
        // decode logs this text, since IMG_GetError is SDL_GetError under another name.
        SDL_SetError("the file ends before its %d x %d pixels", size.width, size.height);
        return nullptr;
    }
    return picture;
}

}  // namespace

SheetDecoder::~SheetDecoder() {
    {
        // The lock is released before the join, as the worker needs it to store the picture it is
        // on. The join comes before the freeing, so that this last sheet is in _decoded by then.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _queued.clear();
    }
    if (_thread.joinable()) _thread.join();
    for (auto& [path, sheet] : _decoded) SDL_FreeSurface(sheet.picture);
}

void SheetDecoder::decodeAhead(std::vector<std::string> paths) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queued.insert(_queued.end(), paths.begin(), paths.end());
    }
    if (THREADS && !_thread.joinable()) _thread = std::thread(&SheetDecoder::decodeQueued, this);
}

void SheetDecoder::decodeQueued() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping && !_queued.empty()) {
        _decoding = _queued.front();
        _queued.pop_front();
        lock.unlock();
        // Unlocked, so that callers are not held up by a whole decoding. _decoding can be read
        // here without the lock because this thread alone changes it.
        DecodedSheet sheet = decode(_decoding);
        lock.lock();
        // Stored and cleared under one lock, so that take cannot look between the two steps.
        _decoded.emplace(_decoding, std::move(sheet));
        _decoding.clear();
        _decodedOne.notify_all();
    }
}

DecodedSheet SheetDecoder::take(const std::string& path) {
    std::unique_lock<std::mutex> lock(_mutex);
    // Waits for a decoding of this very path, not for one that is still queued.
    _decodedOne.wait(lock, [&] { return _decoding != path; });
    auto decoded = _decoded.find(path);
    // A sheet that failed to decode is stored too, with a null picture, and is handed back as it
    // is rather than tried again.
    if (decoded != _decoded.end()) {
        DecodedSheet sheet = std::move(decoded->second);
        _decoded.erase(decoded);
        return sheet;
    }
    // Taken out of the queue so that the worker does not decode it a second time.
    _queued.erase(std::remove(_queued.begin(), _queued.end(), path), _queued.end());
    lock.unlock();
    return decode(path);
}

bool SheetDecoder::takeDecoded(std::string& path, DecodedSheet& sheet) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!THREADS && !_queued.empty()) {
        path = _queued.front();
        _queued.pop_front();
        sheet = decode(path);
        return true;
    }
    if (_decoded.empty()) return false;
    path = _decoded.begin()->first;
    sheet = std::move(_decoded.begin()->second);
    _decoded.erase(_decoded.begin());
    return true;
}

// The picture is decoded only when its header says it is a PNG or a PixelFile of a size the
// engine takes.
DecodedSheet SheetDecoder::decode(const std::string& path) {
    DecodedSheet sheet;
    auto size = PictureSize::of(path);
    if (!size) {
        log("Renderer: cannot load texture %s: not a PNG picture nor a pixel file", path.c_str());
        return sheet;
    }
    if (size->isTooLarge()) {
        log("Renderer: cannot load texture %s: %d x %d pixels is beyond %d a side or %lld MB decoded", path.c_str(),
            size->width, size->height, PictureSize::MAX_SIDE,
            static_cast<long long>(PictureSize::MAX_DECODED_BYTES >> 20));
        return sheet;
    }
    if (size->format == PictureSize::Format::PIXEL_FILE) {
        sheet.picture = readPixelFile(path, *size);
        // Handed over: the page's file system would keep the whole picture's memory.
        std::remove(path.c_str());
    } else {
        sheet.picture = IMG_Load(path.c_str());
    }
    if (!sheet.picture) {
        log("Renderer: cannot load texture %s: %s", path.c_str(), IMG_GetError());
        return sheet;
    }
    sheet.opaque = opaquePixels(sheet.picture);
    return sheet;
}

}  // namespace engine
