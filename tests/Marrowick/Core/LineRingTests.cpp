/*
 * Checks a ring of shared terminal lines, and the plain value list beside it, against written-out
 * results and simple models. A line is known by its fill cell, which survives clearing, so a
 * reused object can be told from a new one. The random tests apply one operation to model and
 * ring, then compare count, start index and contents. The sharing tests record what a copy shows,
 * change the ring and expect the same line objects and generations in the copy. Reading a position
 * that has no line creates one through makeEmpty, so comparing contents can itself fill slots.
 */
#include "Marrowick/Core/CircularBufferLineList.h"
#include "Marrowick/Core/CircularList.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

using LinePtr = CircularBufferLineList::LinePtr;

// A one-cell line named by a letter; the name also sits in the fill cell, which survives clearing.
LinePtr named(char name)
{
    auto line = std::make_shared<BufferLine>(1, letter(name));
    return line;
}

// Reads the fill cell and not cell 0, because writes and recycling change cell 0 while the name
// has to stay.
char nameOf(const BufferLine& line)
{
    return static_cast<char>(line.fillCharacter().code);
}

// Lists the lines from oldest to newest. Positions without a line are filled by the read and
// appear as whatever makeEmpty returns, '*' for rings from ringOf.
std::string names(const CircularBufferLineList& ring)
{
    std::string text;
    for (std::int64_t i = 0; i < ring.count(); ++i)
        text += nameOf(ring.read(i));
    return text;
}

// More names than the capacity are allowed and are the way to get a wrapped ring: capacity 4 with
// "abcdef" holds "cdef" and starts at slot 2.
CircularBufferLineList ringOf(std::int64_t capacity, std::string_view lineNames)
{
    CircularBufferLineList ring(capacity);
    ring.makeEmpty = [](std::int64_t) { return named('*'); };
    for (char name : lineNames)
        ring.push(named(name));
    return ring;
}

// The ring as first described: a slot array of the full capacity from the start. Lines beyond
// the count are released, as the real ring does.
struct EagerRing {
    // Slot value 0 stands for no line, so the ids pushed by the tests begin at 1.
    explicit EagerRing(std::int64_t capacity) : slots(static_cast<std::size_t>(capacity), 0), maxLength(capacity) { }

    // Turns a logical index into a slot. The start may have grown past the array and a move may
    // address an index below 0, so the remainder is taken twice: start 0, index -1 and size 5 give
    // slot 4. The size must not be 0.
    int& at(std::int64_t index)
    {
        const auto size = static_cast<std::int64_t>(slots.size());
        return slots[static_cast<std::size_t>(((start + index) % size + size) % size)];
    }
    void push(int id)
    {
        // In a full ring the index equal to the count folds back onto the oldest slot, so this
        // write replaces the oldest id. It has to come before the start moves, or it would hit the
        // wrong slot.
        at(count) = id;
        if (count == static_cast<std::int64_t>(slots.size())) {
            if (++start == count)
                start = 0;
        } else {
            ++count;
        }
    }
    // Meant for a full ring, where advancing the start alone turns the oldest slot into the
    // newest. The count must not be 0 because it is the divisor.
    void recycle() { start = (start + 1) % count; }
    // Copies c entries from s to s + o, and may lengthen the ring on the way. A target of index 0
    // is refused as well as a negative one, since s + o has to be above 0.
    bool moveLines(std::int64_t s, std::int64_t c, std::int64_t o)
    {
        if (c < 0 || s < 0 || s >= count || s + o <= 0)
            return false;
        if (o > 0) {
            // Runs from the last entry back when moving towards newer lines, because source and
            // target can overlap and a forward loop would read entries it had already overwritten.
            for (std::int64_t k = c - 1; k >= 0; --k)
                at(s + k + o) = at(s + k);
            // A move past the end makes the ring longer, even with a count of 0. Past the capacity
            // the oldest lines give way: with four slots holding 0123, moving two lines from 1 by
            // 2 ends at 5, so the start advances by 1 and 1212 remains.
            const std::int64_t e = s + c + o;
            if (e > count) {
                if (e <= maxLength) {
                    count = e;
                } else {
                    start += e - maxLength;
                    count = maxLength;
                }
            }
        } else {
            // Here the target lies before the source, so the forward order is the one that reads
            // each entry before overwriting it.
            for (std::int64_t k = 0; k < c; ++k)
                at(s + k + o) = at(s + k);
        }
        return true;
    }
    void lowerCount(std::int64_t n)
    {
        // Clearing the released slots matters when the count rises again: the old ids must not
        // come back.
        for (std::int64_t i = n; i < count; ++i)
            at(i) = 0;
        count = n;
    }
    void dropOldest(std::int64_t d)
    {
        // Asking for more than is held just empties the ring. The start is advanced without
        // folding it, which is why later index calculations have to cope with a start beyond the
        // array.
        const std::int64_t k = std::min(d, count);
        for (std::int64_t i = 0; i < k; ++i)
            at(i) = 0;
        start += k;
        count -= k;
    }
    void setMaxLength(std::int64_t n)
    {
        // An unchanged capacity must not touch the start, whereas a real change relays the entries
        // and resets it to 0.
        if (n == maxLength)
            return;
        std::vector<int> relaid(static_cast<std::size_t>(n), 0);
        // Copies in logical order, oldest first, so a smaller capacity cuts off the newest lines.
        // Slots gained by a larger one stay 0.
        for (std::int64_t k = 0; k < std::min<std::int64_t>(n, static_cast<std::int64_t>(slots.size())); ++k)
            relaid[static_cast<std::size_t>(k)] = at(k);
        slots = std::move(relaid);
        start = 0;
        maxLength = n;
        count = std::min(count, n);
    }

    std::vector<int> slots;
    // Slot of logical index 0, before folding: it can exceed the size of the array after drops and
    // moves.
    std::int64_t start = 0;
    std::int64_t count = 0;
    std::int64_t maxLength;
};

} // namespace

TEST(LineRing, PushAndRecycle)
{
    auto ring = ringOf(3, "abc");
    ring.push(named('d'));
    EXPECT_EQ(names(ring), "bcd");
    EXPECT_EQ(ring.count(), 3);
    // The fourth push overwrote slot 0, so the oldest line is now in slot 1.
    EXPECT_EQ(ring.startIndex(), 1);

    auto partial = ringOf(3, "ab");
    partial.push(named('c'));
    EXPECT_EQ(names(partial), "abc");
    EXPECT_EQ(partial.startIndex(), 0);

    auto full = ringOf(3, "abc");
    // The address is kept to show later that recycling moves this very object to the end instead
    // of allocating another.
    const BufferLine* oldest = &full.read(0);
    std::vector<bool> recycled;
    full.onLineRecycled = [&](bool hadImages) { recycled.push_back(hadImages); };
    full[0].images = BufferLine::Images{};
    full[0].set(0, letter('x'));
    // Taken after the image and the cell were written, so that the difference checked below comes
    // from the recycling alone.
    const auto generation = full.read(0).generation();
    full.recycle(Attribute::defaultInvertedAttribute);
    EXPECT_EQ(names(full), "bca");
    EXPECT_EQ(&full.read(2), oldest) << "the oldest line object is reused";
    // The cell is blank but carries the attribute given to recycle, while the name 'a' seen above
    // comes from the fill cell that was left as it was.
    EXPECT_EQ(full.read(2)[0], CharData{.attribute = Attribute::defaultInvertedAttribute});
    EXPECT_FALSE(full.read(2).images.has_value());
    // The same object now shows other contents, so its generation has to move on, or a reader that
    // compares generations would take it for unchanged.
    EXPECT_EQ(full.read(2).generation(), generation + 2);
    full.recycle(Attribute::defaultAttribute);
    // The callback tells whether the line had images before it was cleared. The second line never
    // had them, hence false.
    EXPECT_EQ(recycled, (std::vector<bool>{true, false}));
}

TEST(LineRing, PushReportsImages)
{
    CircularBufferLineList ring(2);
    std::vector<bool> pushed;
    ring.onLinePushed = [&](bool hasImages) { pushed.push_back(hasImages); };
    auto withImages = named('i');
    // An engaged but empty set of images already counts as having images. The flag follows the
    // optional, not the number of entries.
    withImages->images = BufferLine::Images{};
    ring.push(withImages);
    ring.push(named('p'));
    EXPECT_EQ(pushed, (std::vector<bool>{true, false}));
}

TEST(LineRing, RecycleOfARingThatIsNotFullRecovers)
{
    // In force before the ring is built because the recycle below breaks the ring's precondition
    // on purpose: it holds two lines of three.
    RecoverableConsistencyFailures recoverable;
    LogCapture log;
    auto ring = ringOf(3, "ab");
    bool recycledCalled = false;
    ring.onLineRecycled = [&](bool) { recycledCalled = true; };
    ring.recycle(Attribute::defaultInvertedAttribute);
    EXPECT_EQ(log.lines, std::vector<std::string>{"can only recycle when the buffer is full"});
    // A fresh cleared line becomes the newest one; the old lines stay.
    EXPECT_EQ(names(ring), "ab*");
    EXPECT_EQ(ring.read(2)[0].attribute, Attribute::defaultInvertedAttribute);
    // No old line was cleared for reuse, so a listener that keeps count of lines with images must
    // not be told that one was.
    EXPECT_FALSE(recycledCalled);
}

TEST(LineRing, MoveLines)
{
    struct Case {
        std::int64_t capacity;
        const char* lines;
        std::int64_t start, count, offset;
        const char* expected;
    };
    const Case cases[] = {
        {10, "012345", 2, 3, -1, "023445"},
        {10, "0123", 1, 2, 2, "01212"},
        {4, "0123", 1, 2, 2, "1212"},
        {10, "0123", 2, 0, -1, "0123"},
        {10, "01234", 1, 3, 1, "01123"},
        {10, "01234", 4, 0, 3, "01234**"}, // positions nothing was moved to are created on demand
    };
    for (const Case& c : cases) {
        auto ring = ringOf(c.capacity, c.lines);
        EXPECT_TRUE(ring.moveLines(c.start, c.count, c.offset));
        EXPECT_EQ(names(ring), c.expected) << c.lines << " " << c.start << "," << c.count << "," << c.offset;
    }
}

TEST(LineRing, MoveLinesRefusesBadArguments)
{
    struct Case {
        std::int64_t start, count, offset;
        const char* message;
    };
    // The third case breaks two rules and reports the count, so the count is tested before the
    // start. A refused move has to leave the lines as they were, because callers only get false
    // and a log line.
    const Case cases[] = {
        {0, 1, 0, "Assertion at start=0 count=1 offset=0: start+offset <= 0"},
        {4, 1, 1, "Assertion at start=4 count=1 offset=1: start >= self.count"},
        {-1, -1, 1, "Assertion at start=-1 count=-1 offset=1: count < 0"},
        {-2, 1, 5, "Assertion at start=-2 count=1 offset=5: start < 0"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto ring = ringOf(10, "0123");
        EXPECT_FALSE(ring.moveLines(c.start, c.count, c.offset));
        EXPECT_EQ(log.lines, std::vector<std::string>{c.message});
        EXPECT_EQ(names(ring), "0123");
    }
}

TEST(LineRing, CountAndCapacity)
{
    auto ring = ringOf(4, "abcdef");
    EXPECT_EQ(ring.startIndex(), 2);
    // Changing the capacity lays the lines out again from slot 0, which is why the start falls
    // from 2 to 0.
    ring.setMaxLength(8);
    EXPECT_EQ(ring.startIndex(), 0);
    EXPECT_EQ(ring.count(), 4);
    EXPECT_EQ(names(ring), "cdef");
    ring.push(named('g'));
    EXPECT_EQ(names(ring), "cdefg");

    // Raising the count adds empty slots that the factory fills when read.
    int made = 0;
    ring.makeEmpty = [&](std::int64_t) {
        ++made;
        return named('*');
    };
    ring.setCount(7);
    // Raising the count only moves the end. A line is made for index 6 when it is read, and none
    // yet for index 5.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(nameOf(ring.read(6)), '*');
    EXPECT_EQ(made, 1);

    // Shrinking keeps the oldest lines; owners drop from the front first to keep the newest.
    ring.dropOldest(4);
    EXPECT_EQ(ring.startIndex(), 4);
    ring.setMaxLength(3);
    EXPECT_EQ(names(ring), "g**");
}

TEST(LineRing, HugeCapacityAllocatesOnlyWhatIsHeld)
{
    CircularBufferLineList ring(2147483647);
    for (int i = 0; i < 1000; ++i)
        ring.push(named('x'));
    EXPECT_EQ(ring.count(), 1000);
    EXPECT_EQ(ring.maxLength(), 2147483647);
    EXPECT_EQ(ring.startIndex(), 0);
    // Storage may run ahead of the 1000 lines held, but only up to twice that number, however
    // large the capacity is.
    EXPECT_LE(ring.allocatedSlots(), 2000);
    // Changing the capacity relays the storage, so it must size the new storage by the lines held
    // and not by the limit.
    ring.setMaxLength(2147483646);
    EXPECT_LE(ring.allocatedSlots(), 2000);
    EXPECT_EQ(ring.count(), 1000);

    CircularList<std::int64_t> list(2147483647);
    list.push(5);
    EXPECT_EQ(list[0], 5);
}

TEST(LineRing, BehavesLikeAFullSizedSlotArray)
{
    // Random operation sequences against the eagerly allocated ring: the storage that grows on
    // demand must be invisible in counts, start index and contents.
    std::mt19937 random(20240611);
    // Small capacities make wrapping frequent, and 1 makes the oldest line the newest one too.
    for (std::int64_t capacity : {1, 2, 3, 5, 17, 40, 100}) {
        EagerRing model(capacity);
        CircularBufferLineList ring(capacity);
        // Positions that a move extends the ring over hold no line until read.
        ring.makeEmpty = [](std::int64_t) { return std::make_shared<BufferLine>(1); };
        int nextId = 1;
        // Lines made on demand by makeEmpty here have the fill code 0, which is the model's value
        // for an empty slot, so both sides agree without a special case.
        auto id = [](const BufferLine& line) { return static_cast<int>(line.fillCharacter().code); };
        for (int step = 0; step < 3000; ++step) {
            const int choice = static_cast<int>(random() % 100);
            std::string op;
            if (choice < 45) {
                const int lineId = nextId++;
                model.push(lineId);
                ring.push(std::make_shared<BufferLine>(1, CharData{.code = lineId}));
                op = "push";
            } else if (choice < 60) {
                // Only a full ring is recycled, as the model has no counterpart to the recovery
                // that the real ring makes otherwise.
                if (model.count != model.maxLength || model.count == 0)
                    continue;
                model.recycle();
                ring.recycle(Attribute::defaultAttribute);
                op = "recycle";
            } else if (choice < 80) {
                if (model.count == 0)
                    continue;
                // The start may equal the count, which both sides must refuse. With offsets from
                // -3 to 3, moves to index 0 or below occur as well.
                const auto start = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count + 1));
                const auto count = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count - std::min(start, model.count) + 1));
                const auto offset = static_cast<std::int64_t>(random() % 7) - 3;
                // Refused moves are expected here, and each one logs a line.
                LogCapture quiet;
                ASSERT_EQ(ring.moveLines(start, count, offset), model.moveLines(start, count, offset));
                op = "move";
            } else if (choice < 88) {
                // The new count is never above the old one, so this only exercises releasing
                // lines.
                const auto n = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count + 1));
                model.lowerCount(n);
                ring.setCount(n);
                op = "count";
            } else if (choice < 95) {
                const auto d = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count + 1));
                model.dropOldest(d);
                ring.dropOldest(d);
                op = "drop";
            } else {
                // Never below the current count, as owners drop lines before they shrink. It can
                // still be smaller than the present capacity or up to twice the initial one.
                const auto n = std::max<std::int64_t>(model.count, static_cast<std::int64_t>(random() % static_cast<unsigned>(2 * capacity + 1)));
                // A capacity of 0 would leave the model with no slot to divide by.
                if (n == 0)
                    continue;
                model.setMaxLength(n);
                ring.setMaxLength(n);
                op = "capacity";
            }
            ASSERT_EQ(ring.count(), model.count) << op << " step " << step;
            ASSERT_EQ(ring.startIndex(), model.start) << op << " step " << step;
            ASSERT_EQ(ring.maxLength(), model.maxLength);
            ASSERT_LE(ring.allocatedSlots(), ring.maxLength());
            // Everything is compared after every operation, so a failure names the step that
            // caused it and not a later one.
            for (std::int64_t i = 0; i < model.count; ++i)
                ASSERT_EQ(id(ring.read(i)), model.at(i)) << op << " step " << step << " index " << i;
        }
    }
}

TEST(LineRing, Splice)
{
    struct Case {
        std::int64_t capacity;
        const char* lines;
        std::int64_t start, deleteCount;
        const char* items;
        const char* expected;
    };
    // The result is what a plain list would give, cut to the capacity from its oldest end.
    // Inserting x and y at 1 in "abc" gives a x y b c, and with three slots "ybc" remains.
    // Inserting four lines before a full ring therefore leaves it unchanged.
    const Case cases[] = {
        {10, "abcde", 1, 2, "x", "axde"},
        {10, "abcde", 5, 0, "xy", "abcdexy"},
        {6, "abcde", 5, 0, "xy", "bcdexy"},
        {6, "abcde", 0, 1, "", "bcde"},
        {3, "abc", 0, 0, "wxyz", "abc"},
        {3, "abc", 1, 0, "xy", "ybc"},
    };
    for (const Case& c : cases) {
        auto ring = ringOf(c.capacity, c.lines);
        std::vector<LinePtr> items;
        for (const char* p = c.items; *p; ++p)
            items.push_back(named(*p));
        ring.splice(c.start, c.deleteCount, items);
        EXPECT_EQ(names(ring), c.expected) << c.lines << " splice " << c.start << "," << c.deleteCount << "," << c.items;
    }
}

TEST(LineRing, SharedCopyClonesOnlyWhatIsWritten)
{
    auto ring = ringOf(5, "abcd");
    // Makes the first cell differ from the line's name and gives the line a written generation, so
    // both can be followed through the copy.
    ring[1].set(0, letter('B'));
    const auto generation = ring.read(1).generation();
    CircularBufferLineList copy = ring.sharedCopy();
    ASSERT_EQ(names(copy), "abcd");
    for (std::int64_t i = 0; i < 4; ++i)
        EXPECT_EQ(&copy.read(i), &ring.read(i)) << "copying shares, it copies no cells";

    // The non-const subscript counts as a write and may clone a shared line. Readers have to use
    // read or a const ring to avoid that.
    const CircularBufferLineList& constRing = ring;
    EXPECT_EQ(constRing[1][0].code, 'B');
    EXPECT_EQ(&constRing[1], &copy.read(1)) << "const reads never clone";

    ring[1].set(0, letter('Z'));
    EXPECT_NE(&ring.read(1), &copy.read(1));
    EXPECT_EQ(ring.read(1)[0].code, 'Z');
    EXPECT_EQ(copy.read(1)[0].code, 'B');
    // Restarting from 0 in the clone would make its generation useless for telling whether the
    // line changed.
    EXPECT_EQ(ring.read(1).generation(), generation + 1) << "a clone continues the generation";
    EXPECT_EQ(&ring.read(2), &copy.read(2)) << "lines not written stay shared";

    // A wrapped ring is copied in logical order; slots without a line get one, shared by both.
    auto wrapped = ringOf(4, "abcdef");
    // Lowering the count to 3 releases the line f, and raising it again leaves an empty position.
    wrapped.setCount(3);
    wrapped.setCount(4);
    CircularBufferLineList wrappedCopy = wrapped.sharedCopy();
    EXPECT_EQ(wrappedCopy.startIndex(), 0);
    EXPECT_EQ(names(wrappedCopy), "cde*");
    // The missing line has to be made while copying. If each ring made its own on first read, the
    // two would show different objects for the same line.
    EXPECT_EQ(&wrappedCopy.read(3), &wrapped.read(3));

    // Recycling a shared line clears a private clone.
    auto full = ringOf(2, "ab");
    full[0].set(0, letter('A'));
    CircularBufferLineList snapshot = full.sharedCopy();
    // Recycling normally clears the oldest object in place, but the snapshot still holds it, so
    // the clearing has to happen on a clone.
    full.recycle(Attribute::defaultInvertedAttribute);
    EXPECT_EQ(snapshot.read(0)[0].code, 'A');
    EXPECT_EQ(full.read(1)[0].code, 0);
    EXPECT_EQ(nameOf(full.read(1)), 'a');

    // Writing through the copy leaves the original alone as well.
    snapshot[1].set(0, letter('Q'));
    EXPECT_EQ(full.read(0)[0].code, 'b');
}

TEST(CircularList, HoldsPlainValues)
{
    CircularList<std::int64_t> list(3);
    for (std::int64_t value : {10, 11, 12, 13})
        list.push(value);
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ((std::vector<std::int64_t>{list[0], list[1], list[2]}), (std::vector<std::int64_t>{11, 12, 13}));
    list.set(1, 42);
    EXPECT_EQ(list[1], 42);
    // Index 2 held 13 before. Lowering the count must forget it, or it would reappear when the
    // count rises.
    list.setCount(1);
    list.setCount(3);
    EXPECT_EQ(list[2], 0) << "slots added by the count are empty";
    // The value read at index 2 was 0. The position has to be released and added again before the
    // factory is asked for it.
    list.makeEmpty = [](std::int64_t) { return std::int64_t{-1}; };
    list.setCount(2);
    list.setCount(3);
    EXPECT_EQ(list[2], -1);
}

namespace {

// What a copy must keep showing: each line's object, generation, first cell and name.
struct Frozen {
    // Compared by address, so replacing a line by an equal one also counts as a change. The
    // pointer stays usable as long as the copy holds the line.
    const BufferLine* line;
    std::uint64_t generation;
    CharData first;
    std::int32_t name;
    friend bool operator==(const Frozen&, const Frozen&) = default;
};

// Goes through read only, since taking the view must not clone the lines it is recording.
std::vector<Frozen> frozenView(const CircularBufferLineList& ring)
{
    std::vector<Frozen> view;
    for (std::int64_t i = 0; i < ring.count(); ++i) {
        const BufferLine& line = ring.read(i);
        view.push_back({&line, line.generation(), line[0], line.fillCharacter().code});
    }
    return view;
}

LinePtr numbered(int id)
{
    return std::make_shared<BufferLine>(1, CharData{.code = id});
}

// A full ring of `count` numbered lines spanning several slot blocks, its start moved off 0.
CircularBufferLineList numberedRing(std::int64_t capacity, int count)
{
    CircularBufferLineList ring(capacity);
    // Lines made on demand are called -1, which no pushed line has, since those are numbered from
    // 1.
    ring.makeEmpty = [](std::int64_t) { return numbered(-1); };
    for (int id = 1; id <= count; ++id)
        ring.push(numbered(id));
    return ring;
}

} // namespace

TEST(LineRingSharing, ACopyNeverSeesWhatTheRingDoesAfterwards)
{
    using Change = std::function<void(CircularBufferLineList&)>;
    // Each change is one that could write through to a shared line or a shared block of slots. The
    // ring is full, so the move past the end reaches 150 + 50 + 3 = 203 and drops three lines, and
    // splicing in two lines drops two.
    const std::pair<const char*, Change> changes[] = {
        {"write", [](auto& ring) { ring[70].set(0, letter('w')); }},
        {"push into the full ring", [](auto& ring) { ring.push(numbered(999)); }},
        {"recycle", [](auto& ring) { ring.recycle(Attribute::defaultInvertedAttribute); }},
        {"move up", [](auto& ring) { ring.moveLines(100, 50, -1); }},
        {"move down past the end", [](auto& ring) { ring.moveLines(150, 50, 3); }},
        {"splice in", [](auto& ring) { ring.splice(120, 0, {numbered(500), numbered(501)}); }},
        {"splice out", [](auto& ring) { ring.splice(10, 30, {}); }},
        {"lower the count", [](auto& ring) { ring.setCount(90); }},
        {"raise the count and read", [](auto& ring) {
             // Leaves 100 positions without a line, then writes to one of them, so a line is both
             // created and changed after the copy was taken.
             ring.setCount(100);
             ring.setCount(200);
             ring[150].set(0, letter('n'));
         }},
        {"drop the oldest", [](auto& ring) { ring.dropOldest(65); }},
        {"grow the capacity", [](auto& ring) { ring.setMaxLength(400); }},
        {"shrink the capacity", [](auto& ring) {
             // Dropping 150 first leaves the 50 newest lines, exactly what the new capacity can
             // hold.
             ring.dropOldest(150);
             ring.setMaxLength(50);
             ring[0].set(0, letter('s'));
         }},
    };
    for (const auto& [what, change] : changes) {
        // 230 pushes into 200 slots: the start sits inside the first block.
        auto ring = numberedRing(200, 230);
        // Const, so that reading it later cannot clone. The view is taken before the change and
        // holds the values it must still show.
        const CircularBufferLineList copy = ring.sharedCopy();
        const auto before = frozenView(copy);
        ASSERT_EQ(copy.count(), 200);
        // Of the ids 1 to 230, the last 200 remain, so the oldest is 230 - 200 + 1 = 31.
        EXPECT_EQ(copy.read(0).fillCharacter().code, 31) << what;

        change(ring);
        EXPECT_EQ(frozenView(copy), before) << what;
        EXPECT_EQ(copy.count(), 200) << what;
        EXPECT_EQ(copy.startIndex(), 0) << what;
    }
}

TEST(LineRingSharing, ACopyCostsBlocksAndWritesCopyOnlyTheBlockTheyTouch)
{
    auto ring = numberedRing(10000, 10000);
    // Slots are grouped in blocks of 64, and rounding up counts the last, partly filled one: 157
    // blocks for 10000 lines.
    const std::int64_t blocks = (10000 + 63) / 64;
    EXPECT_EQ(ring.sharedBlocks(), 0);
    CircularBufferLineList copy = ring.sharedCopy();
    EXPECT_EQ(ring.sharedBlocks(), blocks);
    EXPECT_EQ(&copy.read(9999), &ring.read(9999)) << "lines are shared, not copied";

    ring[9990].set(0, letter('x'));
    // Index 9990 lies in the last block. That block's slots are copied for the ring, and only the
    // line written to is cloned. The count falls on both sides because neither shares that block
    // any longer.
    EXPECT_EQ(ring.sharedBlocks(), blocks - 1) << "one block became the ring's own";
    EXPECT_EQ(copy.sharedBlocks(), blocks - 1);
    EXPECT_NE(&copy.read(9990), &ring.read(9990));
    EXPECT_EQ(&copy.read(9989), &ring.read(9989)) << "its other lines stay shared objects";
    EXPECT_EQ(copy.read(9990)[0].code, 9991);

    // Reads never take a block: neither through the const subscript nor through the copy.
    const CircularBufferLineList& reader = ring;
    EXPECT_EQ(reader[5][0].code, 6);
    EXPECT_EQ(copy.read(5)[0].code, 6);
    EXPECT_EQ(ring.sharedBlocks(), blocks - 1);

    // Once the copy is gone nothing is shared, and writes clone nothing.
    copy = CircularBufferLineList(1);
    EXPECT_EQ(ring.sharedBlocks(), 0);
    // With the copy gone the ring is the only holder, so the write below has to keep the same
    // object.
    const BufferLine* line = &ring.read(5);
    ring[5].set(0, letter('y'));
    EXPECT_EQ(&ring.read(5), line);
}

TEST(LineRingSharing, CopiesTakenAlongRandomOperationsKeepTheirContents)
{
    std::mt19937 random(77);
    // The copy and what it showed when it was taken. The copy also keeps alive the lines that the
    // view points to.
    struct Kept {
        CircularBufferLineList copy;
        std::vector<Frozen> view;
    };
    // Chosen around the block size of 64: less than a block, exactly one, one slot more, and
    // several.
    for (std::int64_t capacity : {5, 64, 65, 300}) {
        EagerRing model(capacity);
        CircularBufferLineList ring(capacity);
        ring.makeEmpty = [](std::int64_t) { return numbered(0); };
        std::vector<Kept> kept;
        int nextId = 1;
        for (int step = 0; step < 2000; ++step) {
            const int choice = static_cast<int>(random() % 100);
            if (choice < 40) {
                const int id = nextId++;
                model.push(id);
                ring.push(numbered(id));
            } else if (choice < 50 && model.count == model.maxLength && model.count > 0) {
                model.recycle();
                ring.recycle(Attribute::defaultAttribute);
            } else if (choice < 65 && model.count > 0) {
                const auto index = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count));
                // Changes only the first cell. The name stays, so the ring can still be compared
                // with the model, while a write that leaked into a copy would show in its view.
                ring[index].set(0, CharData{.code = -7});
            } else if (choice < 80 && model.count > 0) {
                const auto start = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count));
                const auto count = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count - start + 1));
                const auto offset = static_cast<std::int64_t>(random() % 7) - 3;
                LogCapture quiet;
                ASSERT_EQ(ring.moveLines(start, count, offset), model.moveLines(start, count, offset));
            } else if (choice < 85) {
                const auto d = static_cast<std::int64_t>(random() % static_cast<unsigned>(model.count + 1));
                model.dropOldest(d);
                ring.dropOldest(d);
            } else if (choice < 93) {
                kept.push_back({ring.sharedCopy(), {}});
                // Taken from the stored copy and checked against the model at once, so a copy that
                // was wrong from the start is not accepted as the reference.
                kept.back().view = frozenView(kept.back().copy);
                ASSERT_EQ(kept.back().view.size(), static_cast<std::size_t>(model.count));
                for (std::int64_t i = 0; i < model.count; ++i)
                    ASSERT_EQ(kept.back().view[static_cast<std::size_t>(i)].name, model.at(i));
            } else if (!kept.empty()) {
                // Releasing copies in random order lets blocks go from shared back to owned in the
                // middle of a run.
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(random() % kept.size()));
            }
            // Older copies are checked again after every step, since a later write may reach a
            // block that several copies share.
            for (const Kept& k : kept)
                ASSERT_EQ(frozenView(k.copy), k.view) << "capacity " << capacity << " step " << step;
            ASSERT_EQ(ring.count(), model.count);
            ASSERT_EQ(ring.startIndex(), model.start);
            for (std::int64_t i = 0; i < model.count; ++i)
                ASSERT_EQ(ring.read(i).fillCharacter().code, model.at(i)) << "capacity " << capacity << " step " << step;
        }
    }
}

TEST(LineRing, SpliceAgreesWithAListThatDropsItsOldestLines)
{
    std::mt19937 random(5150);
    for (std::int64_t capacity : {1, 3, 7, 64, 130}) {
        CircularBufferLineList ring(capacity);
        std::vector<int> model;
        std::int64_t modelStart = 0;
        int nextId = 1;
        for (int step = 0; step < 1500; ++step) {
            if (random() % 3 == 0) {
                const int id = nextId++;
                ring.push(numbered(id));
                model.push_back(id);
                if (static_cast<std::int64_t>(model.size()) > capacity) {
                    model.erase(model.begin());
                    // A push wraps the start to 0 when it reaches the capacity, just as
                    // overwriting the last slot would.
                    if (++modelStart == capacity)
                        modelStart = 0;
                }
            } else {
                const auto count = static_cast<std::int64_t>(model.size());
                const auto start = static_cast<std::int64_t>(random() % static_cast<unsigned>(count + 1));
                // Can ask for one line more than there is after the start, to check that the
                // number deleted is limited to what is left.
                const auto deleteCount = static_cast<std::int64_t>(random() % static_cast<unsigned>(count - start + 2));
                std::vector<LinePtr> items;
                std::vector<int> ids;
                for (unsigned k = random() % 4; k > 0; --k) {
                    // The id is noted before the counter moves on in the next line, so both lists
                    // name the same line.
                    ids.push_back(nextId);
                    items.push_back(numbered(nextId++));
                }
                ring.splice(start, deleteCount, items);
                // The model has to limit the deletion itself, as erasing past the end of a vector
                // is undefined.
                const auto erased = std::min(deleteCount, count - start);
                model.erase(model.begin() + start, model.begin() + start + erased);
                model.insert(model.begin() + start, ids.begin(), ids.end());
                const auto excess = static_cast<std::int64_t>(model.size()) - capacity;
                if (excess > 0) {
                    model.erase(model.begin(), model.begin() + excess);
                    // The start moves by the lines dropped, but by no more than the splice
                    // position: two lines inserted at 1 into a full ring of three drop two lines,
                    // yet the start advances by 1. Unlike a push, this does not wrap.
                    modelStart += std::min(excess, start);
                }
            }
            ASSERT_EQ(ring.count(), static_cast<std::int64_t>(model.size())) << "capacity " << capacity << " step " << step;
            ASSERT_EQ(ring.startIndex(), modelStart) << "capacity " << capacity << " step " << step;
            // Reads by logical index, so an error in the start that happened to cancel out in the
            // count still shows up as a wrong line.
            for (std::size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ(ring.read(static_cast<std::int64_t>(i)).fillCharacter().code, model[i]) << "capacity " << capacity << " step " << step;
        }
    }
}
