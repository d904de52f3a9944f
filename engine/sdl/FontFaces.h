#pragma once
#include <map>
#include <string>

struct _TTF_Font;

namespace engine {

// The open font faces of the process, one per font file, shared by the text measurer and the
// label pictures and set to the pixel size each asks for. A face of the CJK font takes some
// 3 MB, so one per file and size, for the measurer and the renderer each, cost tens of MB.
class FontFaces {
public:
    static FontFaces& shared();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // The face of the file at that pixel size until the next call; nullptr (logged once per
    // file) when it cannot be opened.
    _TTF_Font* at(const std::string& file, int pixelSize);

private:
    FontFaces();

    struct Face {
        _TTF_Font* font = nullptr;
        int pixelSize = 0;
    };
    bool _ready = false;
    std::map<std::string, Face> _faces;  // by file; a failure is kept too, so it is logged once
};

}  // namespace engine
