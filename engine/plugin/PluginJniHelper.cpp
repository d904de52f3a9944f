#include "engine/plugin/PluginJniHelper.h"

#include <jni.h>

#include <atomic>

namespace engine {

namespace {

// Set once by the start hook on the main thread, read from any thread that calls into Java.
std::atomic<JavaVM*> javaVM{nullptr};

}  // namespace

void PluginJniHelper::setJavaVM(JavaVM* vm) { javaVM = vm; }

JavaVM* PluginJniHelper::getJavaVM() { return javaVM; }

}  // namespace engine
