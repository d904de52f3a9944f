#pragma once
#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. Objects made by a static create() start with one
// reference owned by the autorelease pool, which drops it at the end of the frame.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    unsigned _referenceCount = 1;
};

// Holds autoreleased objects until clear(), which the director calls after every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Allocates T, runs its init() and returns it autoreleased, or nullptr when init() fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

}  // namespace engine
