// The object pool: which objects fetch hands out, what drop keeps and destroys, and the order of
// the life-cycle calls.
#include "core/Pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillmoor {
namespace {

struct View {
    int id;
};
using ViewPtr = std::shared_ptr<View>;

// A pool of views numbered 1, 2, ... in the order they are made, with every life-cycle call
// written to a journal ("create 1", "load 1", "unload 1", "destroy 1").
class PoolTest : public ::testing::Test {
protected:
    Pool<ViewPtr> makePool(int initSize) {
        return Pool<ViewPtr>(
            initSize,
            [this] {
                auto v = std::make_shared<View>(View{++made_});
                note("create", v);
                return v;
            },
            [this](const ViewPtr& v) { note("destroy", v); }, [this](const ViewPtr& v) { note("load", v); },
            [this](const ViewPtr& v) { note("unload", v); });
    }
    void note(const char* what, const ViewPtr& v) { journal_.push_back(std::string(what) + " " + std::to_string(v->id)); }
    std::vector<std::string> take() { return std::exchange(journal_, {}); }

    int made_ = 0;
    std::vector<std::string> journal_;
};

using Journal = std::vector<std::string>;

TEST_F(PoolTest, ANegativeSizeMakesAPoolWhoseEveryFetchCreatesAndEveryDropDestroys) {
    auto pool = makePool(-3);
    EXPECT_EQ(pool.size(), 0);
    pool.create();
    EXPECT_EQ(pool.pooledCount(), 0);
    EXPECT_TRUE(take().empty());

    ViewPtr a = pool.fetch();
    ViewPtr b = pool.fetch();
    EXPECT_NE(a, b);
    pool.drop(a);
    pool.drop(b);
    EXPECT_EQ(take(), (Journal{"create 1", "load 1", "create 2", "load 2", "unload 1", "destroy 1", "unload 2",
                               "destroy 2"}));
}

TEST_F(PoolTest, PooledObjectsGoOutInCreationOrderAndComeBackWhileExtraOnesAreDestroyed) {
    auto pool = makePool(2);
    pool.create();
    EXPECT_EQ(take(), (Journal{"create 1", "create 2"}));

    ViewPtr first = pool.fetch(), second = pool.fetch(), extra = pool.fetch();
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(extra->id, 3);
    EXPECT_FALSE(pool.contains(extra));
    EXPECT_TRUE(pool.inUse(first) && pool.inUse(second));
    EXPECT_EQ(take(), (Journal{"load 1", "load 2", "create 3", "load 3"}));

    pool.drop(second);
    pool.drop(extra);
    pool.drop(first);
    EXPECT_EQ(take(), (Journal{"unload 2", "unload 3", "destroy 3", "unload 1"}));
    EXPECT_EQ(pool.pooledCount(), 2);
    EXPECT_FALSE(pool.inUse(first) || pool.inUse(second));

    // Free again, the first pooled object is the first handed out, and nothing new is made.
    EXPECT_EQ(pool.fetch(), first);
    EXPECT_EQ(pool.fetch(), second);
    EXPECT_EQ(take(), (Journal{"load 1", "load 2"}));
}

TEST_F(PoolTest, DestroyDestroysEveryPooledObjectOnceInUseOrNotAndEmptiesThePool) {
    auto pool = makePool(3);
    pool.create();
    ViewPtr inUse = pool.fetch();
    take();

    pool.destroy();
    EXPECT_EQ(take(), (Journal{"destroy 1", "destroy 2", "destroy 3"}));
    EXPECT_EQ(pool.pooledCount(), 0);
    EXPECT_FALSE(pool.contains(inUse));
    pool.destroy();
    EXPECT_TRUE(take().empty());
}

TEST(Pool, WithoutCallbacksFetchHandsOutEmptyObjects) {
    Pool<View*> pool(2);
    pool.create();
    // Both objects made are the same empty one: the pool keeps it once.
    EXPECT_EQ(pool.pooledCount(), 1);
    EXPECT_EQ(pool.fetch(), nullptr);
    EXPECT_EQ(pool.fetch(), nullptr);  // exhausted: an extra empty one
    pool.drop(nullptr);
    pool.destroy();
    EXPECT_EQ(pool.pooledCount(), 0);
}

// A subclass supplies the life cycle by overriding the operations instead of passing callbacks.
class CountingPool : public Pool<int> {
public:
    CountingPool() : Pool<int>(2) {}
    std::vector<std::string> calls;

protected:
    int createObject() override { return ++next_ * 10; }
    void destroyObject(const int& t) override { calls.push_back("destroy " + std::to_string(t)); }
    void loadObject(const int& t) override { calls.push_back("load " + std::to_string(t)); }
    void unloadObject(const int& t) override { calls.push_back("unload " + std::to_string(t)); }

private:
    int next_ = 0;
};

TEST(Pool, ASubclassCanSupplyTheLifeCycle) {
    CountingPool pool;
    pool.create();
    EXPECT_EQ(pool.fetch(), 10);
    EXPECT_EQ(pool.fetch(), 20);
    EXPECT_EQ(pool.fetch(), 30);
    pool.drop(30);
    pool.drop(10);
    pool.destroy();
    EXPECT_EQ(pool.calls, (std::vector<std::string>{"load 10", "load 20", "load 30", "unload 30", "destroy 30",
                                                    "unload 10", "destroy 10", "destroy 20"}));
}

// A load callback may make the pool grow (create again) while fetch is handing an object out.
TEST(Pool, ALoadCallbackMayCreateMoreObjects) {
    int next = 0;
    Pool<int>* self = nullptr;
    bool grown = false;
    Pool<int> pool(
        1, [&] { return ++next; }, {},
        [&](const int&) {
            if (!grown) {
                grown = true;
                self->create();
            }
        });
    self = &pool;
    pool.create();
    EXPECT_EQ(pool.fetch(), 1);
    EXPECT_EQ(pool.pooledCount(), 2);
    EXPECT_EQ(pool.fetch(), 2);
}

}  // namespace
}  // namespace quillmoor
