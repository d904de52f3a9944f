#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/plugin/PluginProtocol.h"

namespace engine {

// Makes plug-ins by name from registered factories and keeps each loaded one for the life
// of the process.
class PluginManager {
public:
    using Factory = std::function<std::unique_ptr<PluginProtocol>()>;

    // The first call registers the plug-ins this build provides.
    static PluginManager* getInstance();

    void registerPlugin(const std::string& name, Factory factory);
    // The loaded plug-in of that name, loading it on the first call; null (and a log line)
    // when no plug-in of that name is registered.
    PluginProtocol* loadPlugin(const std::string& name);
    // The loaded plug-in whose Java wrapper has that class path, or null.
    PluginProtocol* findPluginByJavaClassName(const std::string& className) const;

private:
    PluginManager();
    std::map<std::string, Factory> _factories;
    std::map<std::string, std::unique_ptr<PluginProtocol>> _loaded;
};

}  // namespace engine
