// The holder of one counted reference: when it retains and releases, and in
// which order. Plain C++: it runs in the Windows builds and natively.
#include "toolkit/Ref.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::string> Log;

// Counts like Bitmap and Widget do, and writes each call into a log.
class Counted {
public:
    Counted(const char* name, Log& log) : name(name), log(log) {}
    virtual ~Counted() { log.push_back(name + " destroyed"); }
    void retain()
    {
        ++refs;
        log.push_back("retain " + name);
    }
    void release()
    {
        log.push_back("release " + name);
        if (--refs == 0)
            delete this;
    }

    int refs = 1;   // the creator's
    std::string name;
    Log& log;
};

class Derived : public Counted {
public:
    using Counted::Counted;
};

}  // namespace

TEST(RefHolding, TakingAPointerRetainsAndLettingGoReleases)
{
    Log log;
    Counted* a = new Counted("a", log);
    {
        Ref<Counted> held(a);
        EXPECT_EQ(2, a->refs);
        EXPECT_EQ(a, held.get());
    }
    EXPECT_EQ(1, a->refs);
    EXPECT_EQ((Log{"retain a", "release a"}), log);
    a->release();
}

TEST(RefHolding, AdoptTakesOverTheCreatorsReference)
{
    Log log;
    {
        Ref<Counted> held = adoptRef(new Counted("a", log));
        EXPECT_EQ(1, held->refs);
    }
    EXPECT_EQ((Log{"release a", "a destroyed"}), log);
}

TEST(RefHolding, ResetRetainsTheNewOneBeforeReleasingTheOld)
{
    Log log;
    Ref<Counted> held = adoptRef(new Counted("a", log));
    Counted* b = new Counted("b", log);
    held.reset(b);
    EXPECT_EQ((Log{"retain b", "release a", "a destroyed"}), log);
    log.clear();

    held.reset(b);   // the one already held, whose only other holder goes next
    b->release();
    EXPECT_EQ((Log{"retain b", "release b", "release b"}), log);
    EXPECT_EQ(1, held->refs) << "still alive, held once";

    log.clear();
    held.reset();
    EXPECT_EQ(nullptr, held.get());
    EXPECT_EQ((Log{"release b", "b destroyed"}), log);
    held.reset(nullptr);
    EXPECT_EQ(2u, log.size()) << "null is never retained or released";
}

TEST(RefHolding, CopiesShareAndMovesHandTheReferenceOver)
{
    Log log;
    Ref<Derived> first = adoptRef(new Derived("a", log));
    Ref<Counted> copy = first;   // to the base, as a control holds its bitmap
    EXPECT_EQ(2, first->refs);
    Ref<Counted> moved = std::move(copy);
    EXPECT_EQ(nullptr, copy.get());
    EXPECT_EQ(2, first->refs);
    Ref<Counted>& same = moved;
    moved = std::move(same);   // onto itself: still held once
    EXPECT_EQ(2, first->refs);
    moved = first;
    EXPECT_EQ(2, first->refs);
    first.reset();
    EXPECT_EQ(1, moved->refs);
    EXPECT_EQ((Log{"retain a", "retain a", "release a", "release a"}), log);
}

TEST(RefHolding, LeakHandsTheReferenceToTheCaller)
{
    Log log;
    Ref<Counted> held = adoptRef(new Counted("a", log));
    Counted* a = held.leak();
    EXPECT_EQ(nullptr, held.get());
    EXPECT_EQ(1, a->refs);
    EXPECT_TRUE(log.empty());
    Ref<Counted> again = adoptRef(a);
}

// The release that destroys the old object comes last: a destructor that
// looks back at its holder already finds the new one there.
TEST(RefHolding, TheOldObjectsDestructorFindsTheNewOneHeld)
{
    class LookingBack : public Counted {
    public:
        LookingBack(Log& log, Ref<Counted>& holder, Counted*& seen)
            : Counted("old", log), holder(holder), seen(seen)
        {
        }
        ~LookingBack() override { seen = holder.get(); }
        Ref<Counted>& holder;
        Counted*& seen;
    };
    Log log;
    Ref<Counted> held;
    Counted* seen = nullptr;
    held = adoptRef<Counted>(new LookingBack(log, held, seen));
    Ref<Counted> next = adoptRef(new Counted("new", log));
    held = next;
    EXPECT_EQ(next.get(), seen);
}
