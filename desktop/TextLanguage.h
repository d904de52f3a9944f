#pragma once
#include <string>

// The language the texts are shown in: the one asked for (--lang), else the locale's; English
// when that is Japanese but no installed font can draw Japanese (fonts-noto-cjk is only
// recommended), so that the player reads English rather than empty boxes.
class TextLanguage {
public:
    TextLanguage() = delete;

    // `requested` is "" for the locale's language. Says so in one log line when it falls back.
    static std::string resolve(const std::string& requested);

private:
    // Whether the font fontconfig gives for the game's Japanese family has kana and kanji.
    static bool japaneseFontInstalled();
};
