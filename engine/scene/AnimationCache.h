/*
 * Declares a name-to-animation table whose raw pointers carry one reference each, taken on adding
 * and given back on replacement or removal.
 */
#pragma once
#include <string>
#include <unordered_map>

#include "engine/scene/Animation.h"

namespace engine {

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAll();

private:
    std::unordered_map<std::string, Animation*> _animations;
};

}  // namespace engine
