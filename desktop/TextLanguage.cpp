/*
 * Chooses the language code for the texts and, for Japanese alone, asks fontconfig whether it can
 * be drawn. Any other code passes through resolve unchanged and without a font lookup.
 */
#include "desktop/TextLanguage.h"

#include <fontconfig/fontconfig.h>

#include "engine/platform/Device.h"
#include "engine/platform/Log.h"

namespace {

// The family the engine draws Japanese with, and characters every Japanese screen needs.
constexpr char JAPANESE_FAMILY[] = "Noto Sans CJK JP";
constexpr FcChar32 JAPANESE_SAMPLE[] = {0x3042, 0x30A2, 0x65E5};  // あ ア 日

}  // namespace

std::string TextLanguage::resolve(const std::string& requested) {
    const std::string language = requested.empty() ? engine::Device::getLanguage() : requested;
    if (language != "ja" || japaneseFontInstalled()) return language;
    engine::log("tessolin: no installed font draws Japanese (Debian package fonts-noto-cjk); the texts are in English");
    return "en";
}

bool TextLanguage::japaneseFontInstalled() {
    if (!FcInit()) return false;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(JAPANESE_FAMILY));
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig answers with its nearest font even when the family is not installed, so a match
    // alone proves nothing; its character set decides.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcCharSet* characters = nullptr;
    bool covers = match && FcPatternGetCharSet(match, FC_CHARSET, 0, &characters) == FcResultMatch;
    // The set belongs to the match, so it is read before the match is destroyed, and only while
    // covers is true, when the pointer has been filled in.
    for (FcChar32 character : JAPANESE_SAMPLE) covers = covers && FcCharSetHasChar(characters, character);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return covers;
}
