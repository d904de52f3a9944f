#include "game/native/JavaText.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

struct Sequence {
    int length;                           // bytes in all; 0 for a byte that cannot start one
    unsigned char secondLow, secondHigh;  // the range the second byte must lie in
};

// The well-formed UTF-8 sequences by their first byte (Unicode, table 3-7).
Sequence sequenceStartingWith(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};
    if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    if (lead == 0xF4) return {4, 0x80, 0x8F};  // at most U+10FFFF
    return {0, 0, 0};
}

void appendCodePoint(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

}  // namespace

std::u16string JavaText::fromUtf8(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const Sequence sequence = sequenceStartingWith(lead);
        if (sequence.length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        char32_t codePoint = sequence.length == 1 ? lead : lead & (0xFF >> (sequence.length + 1));
        // Take continuation bytes while they fit; a part cut short is one replacement.
        int taken = 1;
        for (; taken < sequence.length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            const unsigned char low = taken == 1 ? sequence.secondLow : 0x80;
            const unsigned char high = taken == 1 ? sequence.secondHigh : 0xBF;
            if (next < low || next > high) break;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (taken == sequence.length) {
            appendCodePoint(out, codePoint);
        } else {
            out += kReplacement;
        }
        i += taken;
    }
    return out;
}
