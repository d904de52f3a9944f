// UTF-8 from the game becomes UTF-16 for Java, with U+FFFD for each ill-formed part.
#include <gtest/gtest.h>

#include <string>

#include "game/native/JavaText.h"

namespace {

// Feeds UTF-8 to JavaText::fromUtf8 and compares the resulting UTF-16 with the expected text, for
// well-formed input and for each way a sequence can go wrong.
struct Conversion {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

TEST(JavaText, Utf8BecomesUtf16WithAReplacementForEachIllFormedPart) {
    // A valid but unfinished start such as E3 81 becomes a single U+FFFD, while E0 80 AF becomes
    // three, because 80 may not follow E0 and each byte then stands alone. The explicit length 3
    // keeps the text after the NUL.
    const Conversion cases[] = {
        {"ascii", "Tessolin 12", u"Tessolin 12"},
        {"japanese", "テソリン", u"テソリン"},
        {"outsideTheBmp", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
        {"highestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"strayContinuation", "a\x80z", u"a\uFFFDz"},
        {"invalidLead", "\xC0\xAF\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"aboveU10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cutShortThenText", "\xE3\x81z", u"\uFFFDz"},
        {"cutShortAtTheEnd", "ok\xF0\x9F\x98", u"ok\uFFFD"},
        {"embeddedNul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Conversion& c : cases) EXPECT_EQ(JavaText::fromUtf8(c.utf8), c.utf16) << c.name;
}

}  // namespace
