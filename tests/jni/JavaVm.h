#pragma once
#include <jni.h>

#include <string>
#include <vector>

// One Java VM per test process, made on first use with the class path of the test and the game
// library loaded; the game's plug-in layer is handed the VM as the start hook does.
class JavaVm {
public:
    static JNIEnv* env();

    // The calls the host class has recorded since the last take, oldest first.
    static std::vector<std::string> takeHostCalls();
    // True when the Java strings are equal (compared in Java, code unit by code unit).
    static bool javaEquals(jstring a, jstring b);
};
