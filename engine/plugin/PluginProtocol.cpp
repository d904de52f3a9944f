/*
 * Moves both names into private members without setters, so they stay fixed.
 */
#include "engine/plugin/PluginProtocol.h"

#include <utility>

namespace engine {

PluginProtocol::PluginProtocol(std::string pluginName, std::string javaClassName)
    : _pluginName(std::move(pluginName)), _javaClassName(std::move(javaClassName)) {}

}  // namespace engine
