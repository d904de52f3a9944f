#include "engine/base/Ref.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    if (_referenceCount == 0) {
        std::fprintf(stderr, "engine: Ref::release on an object with no references\n");
        std::abort();
    }
    if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    // Never destroyed: objects may still be released while the process exits.
    static AutoreleasePool* pool = new AutoreleasePool();
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
    // Releasing may autorelease further objects (a destructor creating something): those
    // land in the fresh vector and wait for the next clear.
    std::vector<Ref*> objects;
    objects.swap(_objects);
    for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
