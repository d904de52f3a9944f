/*
 * Maps names to animations in one process-wide table, created on first use and never deleted. The
 * table holds a reference to each stored animation; getAnimation lends the pointer without adding
 * one.
 */
#include "engine/scene/AnimationCache.h"

namespace engine {

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* cache = new AnimationCache();
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so storing the same animation again under its
    // name cannot free it.
    animation->retain();
    auto [it, inserted] = _animations.emplace(name, animation);
    if (!inserted) {
        it->second->release();
        it->second = animation;
    }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAll() {
    for (auto& [name, animation] : _animations) animation->release();
    _animations.clear();
}

}  // namespace engine
