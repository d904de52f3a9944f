#pragma once

struct JavaVM_;
typedef struct JavaVM_ JavaVM;

namespace engine {

// Keeps the Java VM that the start hook hands over, for the plug-ins' calls into Java.
class PluginJniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
};

}  // namespace engine
