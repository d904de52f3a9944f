/*
 * Starts a Java VM on the first call to env(), gives it to the plug-in helper, and offers small
 * JNI helpers to the tests. takeHostCalls() and javaEquals() go through env(), so either of them
 * can be the call that starts the VM.
 */
#include "tests/jni/JavaVm.h"

#include <cstdio>
#include <cstdlib>

#include "engine/plugin/PluginJniHelper.h"

namespace {

JavaVM* createVm() {
    std::string classPath = std::string("-Djava.class.path=") + JNI_TEST_CLASS_PATH;
    std::string library = std::string("-Dtessolin.native.library=") + TESSOLIN_BINARY_DIR "/game/libtessolin_native.so";
    JavaVMOption options[2];
    // The options point into the two strings above, which must stay alive and unchanged until
    // JNI_CreateJavaVM returns.
    options[0].optionString = classPath.data();
    options[1].optionString = library.data();
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "could not create the Java VM\n");
        std::abort();
    }
    engine::PluginJniHelper::setJavaVM(vm);
    return vm;
}

}  // namespace

JNIEnv* JavaVm::env() {
    // A static local is set up once, even if several threads arrive together.
    static JavaVM* vm = createVm();
    JNIEnv* env = nullptr;
    // Leaves env null on a thread that is not attached to the VM; the thread that created it is
    // attached.
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
    return env;
}

std::vector<std::string> JavaVm::takeHostCalls() {
    JNIEnv* e = env();
    jclass host = e->FindClass("org/tessolin/game/TessolinActivity");
    jmethodID take = e->GetStaticMethodID(host, "takeCalls", "()[Ljava/lang/String;");
    auto array = static_cast<jobjectArray>(e->CallStaticObjectMethod(host, take));
    std::vector<std::string> calls;
    for (jsize i = 0; i < e->GetArrayLength(array); ++i) {
        auto item = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        const char* chars = e->GetStringUTFChars(item, nullptr);
        calls.emplace_back(chars);
        e->ReleaseStringUTFChars(item, chars);
        // Released in the loop so that a long list does not pile up local references.
        e->DeleteLocalRef(item);
    }
    e->DeleteLocalRef(array);
    e->DeleteLocalRef(host);
    return calls;
}

bool JavaVm::javaEquals(jstring a, jstring b) {
    JNIEnv* e = env();
    jclass stringClass = e->FindClass("java/lang/String");
    jmethodID equals = e->GetMethodID(stringClass, "equals", "(Ljava/lang/Object;)Z");
    // A null a is false without a call; a null b is false by Java's own equals.
    bool same = a && e->CallBooleanMethod(a, equals, b) == JNI_TRUE;
    e->DeleteLocalRef(stringClass);
    return same;
}
