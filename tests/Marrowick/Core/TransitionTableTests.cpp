/*
 * Checks the parser's lookup table against a separate listing of the state machine, written as
 * rows of byte ranges. Small helpers add the rows that many states share, expectedRows joins them
 * with the rows particular to each state, and the test looks up the action and next state for each
 * byte of each row. A count per state and byte then shows that the listing itself has no gap or
 * overlap from 0x00 to 0xA0. Widening a range in one state therefore means narrowing its neighbour
 * in the same state.
 */
#include "Marrowick/Core/TransitionTable.h"

#include "ParserRecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

using namespace Marrowick;
using Marrowick::Testing::stateName;

namespace {

using S = ParserState;
using A = ParserAction;

// One row of the machine's tables: a byte range in a state, its action and next state
// (nullopt: the state stays).
struct Row {
    S state;
    // Both ends of the range are inclusive, so a single byte is written with first equal to last.
    int first;
    int last;
    A action;
    std::optional<S> next;
};

// The test replaces this with the row's own state, so in ground it means the same as naming
// S::ground.
constexpr std::nullopt_t stay = std::nullopt;

// The executable C0 set: 0x00-0x18 and 0x1C-0x1F (CAN included, EM not).
void addC0(std::vector<Row>& rows, S state, A action, std::optional<S> next)
{
    // The gap between the two rows, 0x19 to 0x1B, is left for addCommonControls or for a state's
    // own rows; filling it here would count those bytes twice.
    rows.push_back({state, 0x00, 0x18, action, next});
    rows.push_back({state, 0x1C, 0x1F, action, next});
}

// EM, SUB, ESC unless a state says otherwise.
void addCommonControls(std::vector<Row>& rows, S state)
{
    // Together with addC0 this covers 0x00 to 0x1F exactly once. States that treat one of these
    // three bytes differently must list them all by hand, as dcsPassthrough does for ESC.
    rows.push_back({state, 0x19, 0x19, A::error, S::ground});
    rows.push_back({state, 0x1A, 0x1A, A::execute, S::ground});
    rows.push_back({state, 0x1B, 0x1B, A::clear, S::escape});
}

// The 8-bit C1 controls and the 0xA0-and-above bucket; `st` is what 0x9C does.
void addCommonHigh(std::vector<Row>& rows, S state, A stAction = A::ignore)
{
    // These rows split 0x80 to 0xA0 without a gap. The single 0xA0 entry also answers for 0xA1 to
    // 0xFF, so no row goes higher.
    rows.push_back({state, 0x80, 0x8F, A::execute, S::ground});
    rows.push_back({state, 0x90, 0x90, A::clear, S::dcsEntry});
    rows.push_back({state, 0x91, 0x97, A::execute, S::ground});
    rows.push_back({state, 0x98, 0x98, A::ignore, S::sosPmApcString});
    rows.push_back({state, 0x99, 0x9A, A::execute, S::ground});
    rows.push_back({state, 0x9B, 0x9B, A::clear, S::csiEntry});
    rows.push_back({state, 0x9C, 0x9C, stAction, S::ground});
    rows.push_back({state, 0x9D, 0x9D, A::stringStart, S::oscString});
    rows.push_back({state, 0x9E, 0x9E, A::ignore, S::sosPmApcString});
    rows.push_back({state, 0x9F, 0x9F, A::stringStart, S::apcString});
    rows.push_back({state, 0xA0, 0xA0, A::error, S::ground});
}

std::vector<Row> expectedRows()
{
    std::vector<Row> rows;

    addC0(rows, S::ground, A::execute, stay);
    addCommonControls(rows, S::ground);
    rows.push_back({S::ground, 0x20, 0x7E, A::print, stay});
    rows.push_back({S::ground, 0x7F, 0x7F, A::error, S::ground});
    addCommonHigh(rows, S::ground);

    addC0(rows, S::escape, A::execute, stay);
    addCommonControls(rows, S::escape);
    rows.push_back({S::escape, 0x20, 0x2F, A::collect, S::escapeIntermediate});
    // The final bytes are split around 0x50, 0x58, 0x5B, 0x5D, 0x5E and 0x5F, the 7-bit spellings
    // of C1 introducers. Adding 0x40 gives the 8-bit byte with the same action and next state:
    // 0x5B + 0x40 is 0x9B, and both clear and enter csiEntry.
    rows.push_back({S::escape, 0x30, 0x4F, A::escDispatch, S::ground});
    rows.push_back({S::escape, 0x50, 0x50, A::clear, S::dcsEntry});
    rows.push_back({S::escape, 0x51, 0x57, A::escDispatch, S::ground});
    rows.push_back({S::escape, 0x58, 0x58, A::ignore, S::sosPmApcString});
    rows.push_back({S::escape, 0x59, 0x5A, A::escDispatch, S::ground});
    rows.push_back({S::escape, 0x5B, 0x5B, A::clear, S::csiEntry});
    rows.push_back({S::escape, 0x5C, 0x5C, A::escDispatch, S::ground});
    rows.push_back({S::escape, 0x5D, 0x5D, A::stringStart, S::oscString});
    rows.push_back({S::escape, 0x5E, 0x5E, A::ignore, S::sosPmApcString});
    rows.push_back({S::escape, 0x5F, 0x5F, A::stringStart, S::apcString});
    rows.push_back({S::escape, 0x60, 0x7E, A::escDispatch, S::ground});
    rows.push_back({S::escape, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::escape);

    addC0(rows, S::escapeIntermediate, A::execute, stay);
    addCommonControls(rows, S::escapeIntermediate);
    rows.push_back({S::escapeIntermediate, 0x20, 0x2F, A::collect, stay});
    // After an intermediate byte the range is unbroken: 0x5B, which opens a control sequence
    // straight after ESC, is here an ordinary final byte.
    rows.push_back({S::escapeIntermediate, 0x30, 0x7E, A::escDispatch, S::ground});
    rows.push_back({S::escapeIntermediate, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::escapeIntermediate);

    addC0(rows, S::csiEntry, A::execute, stay);
    addCommonControls(rows, S::csiEntry);
    rows.push_back({S::csiEntry, 0x20, 0x2F, A::collect, S::csiIntermediate});
    rows.push_back({S::csiEntry, 0x30, 0x39, A::param, S::csiParam});
    // A colon is an error as the first byte, but csiParam accepts it within its 0x30 to 0x3B
    // range, so it can separate values once a parameter has begun.
    rows.push_back({S::csiEntry, 0x3A, 0x3A, A::error, S::ground});
    rows.push_back({S::csiEntry, 0x3B, 0x3B, A::param, S::csiParam});
    // Private markers are collected in this state alone. For ESC [ ? 2 5 h, the 0x3F is collected,
    // the digits go to param in csiParam, and 0x68 dispatches. A marker after a digit sends the
    // sequence to csiIgnore instead.
    rows.push_back({S::csiEntry, 0x3C, 0x3F, A::collect, S::csiParam});
    rows.push_back({S::csiEntry, 0x40, 0x7E, A::csiDispatch, S::ground});
    rows.push_back({S::csiEntry, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::csiEntry);

    addC0(rows, S::csiParam, A::execute, stay);
    addCommonControls(rows, S::csiParam);
    rows.push_back({S::csiParam, 0x20, 0x2F, A::collect, S::csiIntermediate});
    rows.push_back({S::csiParam, 0x30, 0x3B, A::param, stay});
    rows.push_back({S::csiParam, 0x3C, 0x3F, A::ignore, S::csiIgnore});
    rows.push_back({S::csiParam, 0x40, 0x7E, A::csiDispatch, S::ground});
    rows.push_back({S::csiParam, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::csiParam);

    addC0(rows, S::csiIntermediate, A::execute, stay);
    addCommonControls(rows, S::csiIntermediate);
    rows.push_back({S::csiIntermediate, 0x20, 0x2F, A::collect, stay});
    // Parameters can't follow an intermediate, so the rest of such a sequence is swallowed.
    rows.push_back({S::csiIntermediate, 0x30, 0x3F, A::ignore, S::csiIgnore});
    rows.push_back({S::csiIntermediate, 0x40, 0x7E, A::csiDispatch, S::ground});
    rows.push_back({S::csiIntermediate, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::csiIntermediate);

    addC0(rows, S::csiIgnore, A::execute, stay);
    addCommonControls(rows, S::csiIgnore);
    rows.push_back({S::csiIgnore, 0x20, 0x3F, A::ignore, stay});
    // The final byte is consumed without a dispatch. Returning to ground any earlier would print
    // the tail of the rejected sequence as text.
    rows.push_back({S::csiIgnore, 0x40, 0x7E, A::ignore, S::ground});
    rows.push_back({S::csiIgnore, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::csiIgnore);

    // C0 controls are dropped here, not executed. That includes BEL and CAN, so neither ends this
    // kind of string, unlike the OSC and APC strings below.
    addC0(rows, S::sosPmApcString, A::ignore, stay);
    addCommonControls(rows, S::sosPmApcString);
    rows.push_back({S::sosPmApcString, 0x20, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::sosPmApcString);

    // Strings: every byte from 0x20 up is payload, C1 bytes included; BEL, CAN, SUB and ESC
    // end or cancel the string; the other controls, EM included, are skipped, but for the
    // unit separator, which an OSC string keeps (agent signals separate fields with it).
    for (S state : {S::oscString, S::apcString}) {
        rows.push_back({state, 0x00, 0x06, A::ignore, stay});
        rows.push_back({state, 0x07, 0x07, A::stringEnd, S::ground});
        rows.push_back({state, 0x08, 0x17, A::ignore, stay});
        rows.push_back({state, 0x18, 0x18, A::stringEnd, S::ground});
        rows.push_back({state, 0x19, 0x19, A::ignore, stay});
        // SUB and ESC share a row because both end the string; SUB is not executed here as it is
        // in the other states.
        rows.push_back({state, 0x1A, 0x1B, A::stringEnd, S::ground});
        rows.push_back({state, 0x1C, 0x1E, A::ignore, stay});
        rows.push_back({state, 0x1F, 0x1F, state == S::oscString ? A::stringPut : A::ignore, stay});
        // Taking C1 bytes as payload keeps UTF-8 text whole: U+00DC is encoded as 0xC3 0x9C, and
        // with the common high rows its second byte would end the string. For that reason
        // addCommonHigh is not called for these two states.
        rows.push_back({state, 0x20, 0xA0, A::stringPut, stay});
    }

    // Unlike the CSI states, the DCS header states ignore C0 controls instead of executing them.
    addC0(rows, S::dcsEntry, A::ignore, stay);
    addCommonControls(rows, S::dcsEntry);
    rows.push_back({S::dcsEntry, 0x20, 0x2F, A::collect, S::dcsIntermediate});
    rows.push_back({S::dcsEntry, 0x30, 0x39, A::param, S::dcsParam});
    // A colon diverts to dcsIgnore, both here and in dcsParam, so a DCS header can't hold the
    // sub-parameters that csiParam takes.
    rows.push_back({S::dcsEntry, 0x3A, 0x3A, A::ignore, S::dcsIgnore});
    rows.push_back({S::dcsEntry, 0x3B, 0x3B, A::param, S::dcsParam});
    rows.push_back({S::dcsEntry, 0x3C, 0x3F, A::collect, S::dcsParam});
    // The final byte of the header hooks the handler, and the bytes after it are the handler's
    // data, so the machine moves to passthrough and not to ground.
    rows.push_back({S::dcsEntry, 0x40, 0x7E, A::dcsHook, S::dcsPassthrough});
    rows.push_back({S::dcsEntry, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::dcsEntry);

    addC0(rows, S::dcsParam, A::ignore, stay);
    addCommonControls(rows, S::dcsParam);
    rows.push_back({S::dcsParam, 0x20, 0x2F, A::collect, S::dcsIntermediate});
    rows.push_back({S::dcsParam, 0x30, 0x39, A::param, stay});
    rows.push_back({S::dcsParam, 0x3A, 0x3A, A::ignore, S::dcsIgnore});
    rows.push_back({S::dcsParam, 0x3B, 0x3B, A::param, stay});
    rows.push_back({S::dcsParam, 0x3C, 0x3F, A::ignore, S::dcsIgnore});
    rows.push_back({S::dcsParam, 0x40, 0x7E, A::dcsHook, S::dcsPassthrough});
    rows.push_back({S::dcsParam, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::dcsParam);

    addC0(rows, S::dcsIgnore, A::ignore, stay);
    addCommonControls(rows, S::dcsIgnore);
    // There is no exit on a final byte, unlike csiIgnore: the data that follows the header has to
    // be skipped as well, until a control such as ESC or 0x9C leaves the state.
    rows.push_back({S::dcsIgnore, 0x20, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::dcsIgnore);

    addC0(rows, S::dcsIntermediate, A::ignore, stay);
    addCommonControls(rows, S::dcsIntermediate);
    rows.push_back({S::dcsIntermediate, 0x20, 0x2F, A::collect, stay});
    rows.push_back({S::dcsIntermediate, 0x30, 0x3F, A::ignore, S::dcsIgnore});
    rows.push_back({S::dcsIntermediate, 0x40, 0x7E, A::dcsHook, S::dcsPassthrough});
    rows.push_back({S::dcsIntermediate, 0x7F, 0x7F, A::ignore, stay});
    addCommonHigh(rows, S::dcsIntermediate);

    // C0 controls are data for the hooked handler, CAN included, and are passed on instead of
    // executed.
    addC0(rows, S::dcsPassthrough, A::dcsPut, stay);
    rows.push_back({S::dcsPassthrough, 0x19, 0x19, A::error, S::ground});
    rows.push_back({S::dcsPassthrough, 0x1A, 0x1A, A::execute, S::ground});
    // ESC must unhook the handler, and the next state is ground, not escape, so addCommonControls
    // can't be used for this state.
    rows.push_back({S::dcsPassthrough, 0x1B, 0x1B, A::dcsUnhook, S::ground});
    rows.push_back({S::dcsPassthrough, 0x20, 0x7E, A::dcsPut, stay});
    rows.push_back({S::dcsPassthrough, 0x7F, 0x7F, A::ignore, stay});
    // 0x9C has to close the handler too, which is why this is the one call that overrides the
    // default action.
    addCommonHigh(rows, S::dcsPassthrough, A::dcsUnhook);

    return rows;
}

} // namespace

TEST(TransitionTable, EveryStateAndByteMatchesTheMachineTables)
{
    const TransitionTable built;
    ASSERT_EQ(built.table.size(), 4095u);

    // The rows must cover bytes 0x00-0xA0 of every state exactly once.
    std::array<std::array<int, 0xA1>, parserStateCount> covered{};
    for (const Row& row : expectedRows()) {
        // Turns stay into a concrete state, because the table always gives a next state: an
        // ESC-state row with stay must read back as S::escape.
        const S next = row.next.value_or(row.state);
        for (int code = row.first; code <= row.last; ++code) {
            // Counting each visit, not just marking it, lets the check below tell an overlap (2)
            // from a gap (0).
            ++covered[static_cast<size_t>(row.state)][static_cast<size_t>(code)];
            const auto byte = static_cast<uint8_t>(code);
            EXPECT_EQ(built.action(row.state, byte), row.action)
                << stateName(row.state) << " byte 0x" << std::hex << code;
            EXPECT_EQ(built.next(row.state, byte), next)
                << stateName(row.state) << " byte 0x" << std::hex << code;
        }
    }
    // Without this check, a byte left out of the rows would pass unnoticed, since the loop above
    // looks up only what the rows list.
    for (int state = 0; state < parserStateCount; ++state)
        for (int code = 0; code <= 0xA0; ++code)
            ASSERT_EQ(covered[static_cast<size_t>(state)][static_cast<size_t>(code)], 1)
                << "row coverage of " << stateName(static_cast<S>(state)) << " byte 0x" << std::hex << code;

    // Bytes above 0xA0 read the 0xA0 entry, and the slots between states are never set.
    for (int state = 0; state < parserStateCount; ++state) {
        const auto s = static_cast<S>(state);
        for (int code = 0xA1; code <= 0xFF; ++code)
            EXPECT_EQ(built.entry(s, static_cast<uint8_t>(code)), built.entry(s, 0xA0));
        // Each state owns 256 slots and uses the first 161. For state 1 the unused ones run from
        // 256 + 161 = 417 to 511. The upper bound is also capped by the table's size, so the loop
        // can't read past its end.
        for (size_t slot = static_cast<size_t>(state) * 256 + 0xA1;
             slot < std::min<size_t>(static_cast<size_t>(state + 1) * 256, built.table.size()); ++slot)
            EXPECT_EQ(built.table[slot], 0) << "slot " << slot;
    }
    // Pins the layout with numbers: state 14 starts at 14 * 256 = 3584, and 0xFF is reduced to
    // 0xA0, which is 160, so the index is 3744.
    EXPECT_EQ(TransitionTable::index(S::dcsPassthrough, 0xFF), 3744u);
}
