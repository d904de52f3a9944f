/*
 * Carries the game's requests to the host, through JNI when a Java VM exists and through
 * engine::HostActivity when there is none. Each exported JNI function picks its route with
 * hasJavaVM(), then follows one sequence: getStaticMethod() looks up the environment, class and
 * method id, the call is made, and endCall() clears an exception and releases the class. A lookup
 * that fails is logged and the request dropped, with nothing reported to the caller. The
 * NativeInterface methods forward to those functions, use the desktop host directly, answer with a
 * constant or do nothing.
 */
#include "game/native/NativeInterface.h"

#include <android/log.h>
#include <jni.h>

#include <string>

#include "engine/plugin/HostActivity.h"
#include "engine/plugin/PluginJniHelper.h"
#include "game/native/JavaText.h"

namespace {

constexpr const char* kLogTag = "NativeInterface";
constexpr const char* kHostClassPath = TESSOLIN_HOST_CLASS;

#define LOGD(...) __android_log_print(ANDROID_LOG_DEBUG, kLogTag, __VA_ARGS__)

// What one call into Java needs. hostClass is a local reference, held from a successful
// getStaticMethod() until endCall() deletes it. env is valid only on the thread that made the
// lookup, so the struct must stay on that thread.
struct StaticMethod {
    JNIEnv* env = nullptr;
    jclass hostClass = nullptr;
    jmethodID method = nullptr;
};

// The environment of the calling thread, which stays attached to the VM.
JNIEnv* getEnv() {
    // Dereferenced below without a check, so callers test hasJavaVM() first.
    JavaVM* vm = engine::PluginJniHelper::getJavaVM();
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        LOGD("Failed to get the environment using GetEnv()");
    }
    // Attaching a thread that is already attached changes nothing and yields its existing
    // environment, so this runs whatever GetEnv() returned.
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) {
        LOGD("Failed to get the environment using AttachCurrentThread()");
    }
    return env;
}

jclass findHostClass(JNIEnv* env) {
    jclass hostClass = env->FindClass(kHostClassPath);
    if (!hostClass) {
        // A failed FindClass leaves a pending NoClassDefFoundError; the call is skipped.
        env->ExceptionClear();
        LOGD("Failed to find class of %s", kHostClassPath);
    }
    return hostClass;
}

// On true the caller owes an endCall(); on false no class reference is left to release. The
// signature must match the Java method exactly: "(I)V" takes one int and returns nothing.
bool getStaticMethod(StaticMethod& found, const char* name, const char* signature) {
    found.env = getEnv();
    if (!found.env) return false;
    found.hostClass = findHostClass(found.env);
    if (!found.hostClass) return false;
    found.method = found.env->GetStaticMethodID(found.hostClass, name, signature);
    if (!found.method) {
        // A failed lookup leaves NoSuchMethodError pending, which would upset later JNI calls on
        // this thread.
        found.env->ExceptionClear();
        LOGD("Failed to find static method id of %s", name);
        found.env->DeleteLocalRef(found.hostClass);
        return false;
    }
    return true;
}

// A host method that threw must not leave the exception pending: the next JNI call on this
// thread would be undefined.
void endCall(StaticMethod& found, const char* name) {
    if (found.env->ExceptionCheck()) {
        found.env->ExceptionClear();
        LOGD("Java exception thrown by %s", name);
    }
    // A thread attached from native code has no return to Java that would free its local
    // references, so they would pile up call after call.
    found.env->DeleteLocalRef(found.hostClass);
}

bool hasJavaVM() { return engine::PluginJniHelper::getJavaVM() != nullptr; }

}  // namespace

void NativeInterface::launchTwitter(const char* text) { launchTwitterJNI(text); }

void NativeInterface::attachIconAd() {}

bool NativeInterface::getReachability() { return true; }

bool NativeInterface::getNeedToDisplayAd() { return true; }

// The Android host shows no alert and no leaderboard; a host without a Java VM may.
void NativeInterface::showAlert(const char* title, const char* message) {
    if (!hasJavaVM()) engine::HostActivity::getInstance()->showAlert(title ? title : "", message ? message : "");
}

void NativeInterface::showIconAd(int code) { showIconAdJNI(code); }

void NativeInterface::showAdSplash(int code) { showAdSplashJNI(code); }

void NativeInterface::showAppliPromotion() { showApplipromotionJNI(); }

void NativeInterface::leaderBoard() {
    if (!hasJavaVM()) engine::HostActivity::getInstance()->showLeaderboard();
}

extern "C" {

void launchTwitterJNI(const char* text) {
    if (!hasJavaVM()) {
        engine::HostActivity::getInstance()->launchTwitter(text ? text : "");
        return;
    }
    StaticMethod found;
    if (!getStaticMethod(found, "launchTwitter", "(Ljava/lang/String;)V")) return;
    // A null text is sent as an empty string. NewString counts UTF-16 units, not characters: "A"
    // followed by U+1F600 has a length of 3.
    const std::u16string units = JavaText::fromUtf8(text ? text : "");
    jstring javaText =
        found.env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    found.env->CallStaticVoidMethod(found.hostClass, found.method, javaText);
    // DeleteLocalRef is among the few JNI calls allowed while an exception is pending, so the
    // string can go before endCall() checks for one.
    found.env->DeleteLocalRef(javaText);
    endCall(found, "launchTwitter");
}

void showIconAdJNI(int code) {
    if (!hasJavaVM()) {
        engine::HostActivity::getInstance()->showIconAd(code);
        return;
    }
    StaticMethod found;
    if (!getStaticMethod(found, "showIconAd", "(I)V")) return;
    found.env->CallStaticVoidMethod(found.hostClass, found.method, static_cast<jint>(code));
    endCall(found, "showIconAd");
}

void showAdSplashJNI(int code) {
    if (!hasJavaVM()) {
        engine::HostActivity::getInstance()->showAdSplash(code);
        return;
    }
    StaticMethod found;
    if (!getStaticMethod(found, "showAdSplash", "(I)V")) return;
    found.env->CallStaticVoidMethod(found.hostClass, found.method, static_cast<jint>(code));
    endCall(found, "showAdSplash");
}

void showApplipromotionJNI() {
    if (!hasJavaVM()) {
        engine::HostActivity::getInstance()->showApplipromotion();
        return;
    }
    StaticMethod found;
    if (!getStaticMethod(found, "showApplipromotion", "()V")) return;
    found.env->CallStaticVoidMethod(found.hostClass, found.method);
    endCall(found, "showApplipromotion");
}

}  // extern "C"
