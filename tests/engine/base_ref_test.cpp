// Reference counting, the autorelease pool and the affine transform.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

using namespace engine;

namespace {

// Pins down when reference-counted objects are freed, and how the geometry types combine. Objects
// of this class push their id into a vector the test owns, so the vector's contents give both
// which objects were freed and in what order. The pool is a single shared instance, so tests that
// compare its size clear it first. The remaining tests use plain values and check transform order,
// inversion, bounding boxes and rectangle edges.
class Tracked : public Ref {
public:
    explicit Tracked(std::vector<int>* freed = nullptr, int id = 0, bool makesAnother = false)
        : _freed(freed), _id(id), _makesAnother(makesAnother) {}
    bool init() { return true; }
    ~Tracked() override {
        if (_freed) _freed->push_back(_id);
        // A destructor that autoreleases something while the pool is being cleared.
        if (_makesAnother) (new Tracked(_freed, _id + 100))->autorelease();
    }

private:
    std::vector<int>* _freed;
    int _id;
    // The object made in the destructor leaves this flag at its default of false, so the chain
    // stops after one extra object.
    bool _makesAnother;
};

TEST(RefTest, PoolDropsItsReferenceOnClearAndRetainedObjectsSurvive) {
    std::vector<int> freed;
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    pool->clear();
    auto* kept = new Tracked(&freed, 1);
    kept->autorelease();
    // The count is now 2, one for the creator handed to the pool and one for this retain; clearing
    // takes it to 1.
    kept->retain();
    (new Tracked(&freed, 2))->autorelease();
    EXPECT_TRUE(pool->contains(kept));
    EXPECT_EQ(pool->size(), 2u);
    pool->clear();
    EXPECT_EQ(freed, (std::vector<int>{2}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_FALSE(pool->contains(kept));
    kept->release();
    EXPECT_EQ(freed, (std::vector<int>{2, 1}));
}

TEST(RefTest, ObjectsAutoreleasedWhileClearingWaitForTheNextClear) {
    std::vector<int> freed;
    AutoreleasePool* pool = AutoreleasePool::getInstance();
    pool->clear();
    (new Tracked(&freed, 1, true))->autorelease();
    pool->clear();
    EXPECT_EQ(freed, (std::vector<int>{1}));
    // Object 1 is gone, but its destructor put 101 into the pool during the clear, and that entry
    // must outlast it.
    EXPECT_EQ(pool->size(), 1u);
    pool->clear();
    EXPECT_EQ(freed, (std::vector<int>{1, 101}));
}

TEST(RefTest, CreateAutoreleasedRunsInit) {
    Tracked* object = createAutoreleased<Tracked>();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(object));
    AutoreleasePool::getInstance()->clear();
}

TEST(AffineTransformTest, ConcatAppliesTheRightHandSideFirstAndInvertUndoes) {
    AffineTransform move = AffineTransform::translation(10, 0);
    AffineTransform quarter = AffineTransform::rotationClockwise(90);
    // Rotate (1, 0) clockwise to (0, -1), then move: (10, -1).
    EXPECT_EQ(move.concat(quarter).apply(Vec2(1, 0)), Vec2(10, -1));
    // Move to (11, 0), then rotate: (0, -11).
    EXPECT_EQ(quarter.concat(move).apply(Vec2(1, 0)), Vec2(0, -11));

    AffineTransform mixed = AffineTransform::translation(3, -7)
                                .concat(AffineTransform::rotationClockwise(33))
                                .concat(AffineTransform::scaling(2, 0.5f));
    Vec2 back = mixed.inverted().apply(mixed.apply(Vec2(4, 9)));
    EXPECT_NEAR(back.x, 4, 1e-4);
    EXPECT_NEAR(back.y, 9, 1e-4);
}

TEST(AffineTransformTest, RectangleBoxIsAxisAligned) {
    // The corner (2, 2) lands on (2.83, 0) and the other two swing to y of plus and minus 1.41, so
    // the box is centred on the x axis.
    Rect box = AffineTransform::rotationClockwise(45).apply(Rect(0, 0, 2, 2));
    EXPECT_NEAR(box.size.width, 2 * 1.41421356f, 1e-4);
    EXPECT_NEAR(box.getMidX(), 1.41421356f, 1e-4);
    EXPECT_NEAR(box.getMidY(), 0, 1e-4);
    EXPECT_EQ(AffineTransform::rotationClockwise(-270).apply(Rect(0, 0, 4, 2)), Rect(0, -4, 2, 4));
}

TEST(RectTest, ContainmentIncludesTheEdgesAndUnionCoversBoth) {
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.containsPoint(Vec2(10, 5)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 2)));
    EXPECT_TRUE(r.intersectsRect(Rect(10, 5, 1, 1)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 1, 1)));
    // Left is min(0, -2), bottom min(0, 3), right max(10, -1) and top max(5, 13), which gives 12
    // by 13 from (-2, 0).
    EXPECT_EQ(r.unionWithRect(Rect(-2, 3, 1, 10)), Rect(-2, 0, 12, 13));
    EXPECT_EQ(stringFormat("%d.plist", 42), "42.plist");
}

}  // namespace
