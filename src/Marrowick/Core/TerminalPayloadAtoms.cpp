// Payload atoms shared by every terminal of the process: registration and reclaiming.
#include "Marrowick/Core/Terminal.h"

#include "Marrowick/Core/TinyAtom.h"

namespace Marrowick {

namespace {

void collectBuffer(const Buffer& buffer, std::vector<bool>& used)
{
    const CircularBufferLineList& lines = buffer.lines();
    for (std::int64_t i = 0; i < lines.count(); ++i) {
        for (const CharData& cell : lines.read(i).cellSpan()) {
            if (cell.payload.code != 0)
                used[cell.payload.code] = true;
        }
    }
}

} // namespace

std::vector<Terminal*>& Terminal::liveTerminals()
{
    // Single-threaded like every terminal; terminals join in their constructor and leave in
    // their destructor.
    static std::vector<Terminal*> terminals;
    return terminals;
}

void Terminal::collectPayloadAtoms(std::vector<bool>& used) const
{
    collectBuffer(*normalBuffer_, used);
    collectBuffer(*altBuffer_, used);
    if (synchronizedOutputBuffer_)
        collectBuffer(*synchronizedOutputBuffer_, used);
}

std::int64_t Terminal::sweepPayloadAtoms()
{
    // The table is process-wide, so an atom is free only when no pane shows it.
    std::vector<bool> used(static_cast<std::size_t>(TinyAtom::maximumCode) + 2, false);
    for (const Terminal* terminal : liveTerminals())
        terminal->collectPayloadAtoms(used);
    return TinyAtom::releaseUnused(used);
}

std::optional<TinyAtom> Terminal::registerPayloadAtom(std::string payload)
{
    // A sweep reads every cell of every pane. When one found the table (nearly) full of atoms
    // still shown, the next ones would too: wait for this many failed registrations before
    // sweeping again, so a program printing many links into a full table cannot stall the
    // interface with a sweep per link. Those links stay unmarked meanwhile.
    static constexpr std::int64_t sweepCooldown = 1024;
    static std::int64_t failuresToWait = 0;

    if (auto atom = TinyAtom::registerPayload(payload))
        return atom;
    if (failuresToWait > 0) {
        --failuresToWait;
        return std::nullopt;
    }
    const std::int64_t freed = sweepPayloadAtoms();
    failuresToWait = freed < sweepCooldown ? sweepCooldown : 0;
    return TinyAtom::registerPayload(std::move(payload));
}

} // namespace Marrowick
