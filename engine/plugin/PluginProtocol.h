#pragma once
#include <string>

namespace engine {

// A loaded plug-in: its name, the Java class of its wrapper and its debug switch.
class PluginProtocol {
public:
    PluginProtocol(std::string pluginName, std::string javaClassName);
    virtual ~PluginProtocol() = default;
    PluginProtocol(const PluginProtocol&) = delete;
    PluginProtocol& operator=(const PluginProtocol&) = delete;

    const std::string& getPluginName() const { return _pluginName; }
    // Slash-separated JNI class path of the plug-in's Java wrapper.
    const std::string& getJavaClassName() const { return _javaClassName; }

    virtual void setDebugMode(bool debug) { _debugMode = debug; }
    bool isDebugMode() const { return _debugMode; }

private:
    std::string _pluginName;
    std::string _javaClassName;
    bool _debugMode = false;
};

}  // namespace engine
