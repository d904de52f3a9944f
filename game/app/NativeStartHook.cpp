// The start hook that the Android activity calls when it has loaded the library.
#include <android/log.h>
#include <jni.h>

#include "engine/plugin/PluginJniHelper.h"
#include "game/app/GameApp.h"

extern "C" JNIEXPORT void JNICALL Java_org_tessolin_engine_TessolinActivity_nativeStart(JNIEnv* env, jobject) {
    __android_log_print(ANDROID_LOG_DEBUG, "main", "nativeStart: creating the application");
    // One application for the life of the process; the engine finds it as its application object.
    static GameApp* const application = new GameApp();
    (void)application;
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) engine::PluginJniHelper::setJavaVM(vm);
}
