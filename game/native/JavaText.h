#pragma once
#include <string>

// Text for Java: UTF-8 decoded into UTF-16 code units, as JNI's NewString takes them
// (NewStringUTF wants modified UTF-8 and garbles characters outside the BMP). Each ill-formed
// part of the input (a stray byte, a cut or overlong sequence, an encoded surrogate, a code
// point above U+10FFFF) becomes one U+FFFD.
class JavaText {
public:
    static std::u16string fromUtf8(const std::string& text);
};
