/*
 * Resets the director around each test; the node joins after runWithScene, and frames() drives
 * mainLoop with a fixed step instead of measured time.
 */
#include "tests/engine/support/RunningNodeTest.h"

#include "engine/runtime/Director.h"

void RunningNodeTest::SetUp() {
    engine::Director::reset();
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    node = engine::Node::create();
    scene->addChild(node);
}

void RunningNodeTest::TearDown() { engine::Director::reset(); }

void RunningNodeTest::frames(int count) {
    for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(kFrame);
}
