/*
 * Makes plug-ins by name on demand and owns them from then on. registerPlugin stores a factory,
 * loadPlugin runs it on the first request, and findPluginByJavaClassName searches only plug-ins
 * already loaded.
 */
#include "engine/plugin/PluginManager.h"

#include "engine/platform/Log.h"
#include "engine/plugin/AdsAdColony.h"

namespace engine {

PluginManager* PluginManager::getInstance() {
    static PluginManager manager;
    return &manager;
}

PluginManager::PluginManager() {
    registerPlugin(AdsAdColony::kPluginName, [] { return std::make_unique<AdsAdColony>(); });
}

void PluginManager::registerPlugin(const std::string& name, Factory factory) { _factories[name] = std::move(factory); }

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    auto loaded = _loaded.find(name);
    // A loaded plug-in is returned as it is, so a factory registered later under the same name
    // does not replace it.
    if (loaded != _loaded.end()) return loaded->second.get();
    auto factory = _factories.find(name);
    if (factory == _factories.end()) {
        log("PluginManager: no plug-in named %s", name.c_str());
        return nullptr;
    }
    std::unique_ptr<PluginProtocol> plugin = factory->second();
    // A failed attempt is not stored, so the next call runs the factory again.
    if (!plugin) {
        log("PluginManager: the plug-in %s could not be made", name.c_str());
        return nullptr;
    }
    return (_loaded[name] = std::move(plugin)).get();
}

PluginProtocol* PluginManager::findPluginByJavaClassName(const std::string& className) const {
    for (const auto& [name, plugin] : _loaded) {
        if (plugin->getJavaClassName() == className) return plugin.get();
    }
    return nullptr;
}

}  // namespace engine
