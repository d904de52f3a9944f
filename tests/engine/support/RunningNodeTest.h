#pragma once
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// A fixture with a fresh director running a scene that holds one plain node, and frames of
// 1/60 s to step it.
class RunningNodeTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;
    void frames(int count);

    engine::Scene* scene = nullptr;
    engine::Node* node = nullptr;
};
