#pragma once

namespace engine {

// The application object: the front end calls these events. Exactly one exists; it
// registers itself on construction.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
