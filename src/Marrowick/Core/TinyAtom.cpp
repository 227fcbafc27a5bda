/*
 * Interns payload strings under 16-bit codes in one process-wide table of two maps: code to
 * string, and a view of that same string back to its code. Registration fills both maps, and
 * release and sweep remove entries through one shared erase, so the maps stay in step. Only the
 * sweep feeds the free list, which registration turns to once fresh codes have run out.
 */
#include "Marrowick/Core/TinyAtom.h"

#include <string_view>
#include <unordered_map>
#include <utility>

namespace Marrowick {

namespace {

struct AtomTable {
    std::unordered_map<std::uint16_t, std::string> payloads;
    // Interning index; its keys view the strings held in `payloads`, whose nodes never move.
    std::unordered_map<std::string_view, std::uint16_t> codes;
    std::int64_t lastIssued = 0;
    // Codes a sweep proved unused, highest first so the lowest is taken next.
    std::vector<std::uint16_t> freeCodes;

    void erase(std::unordered_map<std::uint16_t, std::string>::iterator entry)
    {
        // The index entry goes first: its key views the string inside the payload entry, so
        // erasing that entry first would leave a dangling key to compare.
        codes.erase(std::string_view(entry->second));
        payloads.erase(entry);
    }
};

AtomTable& table()
{
    // Created on first use; a function-local static is built once even under a race.
    static AtomTable instance;
    return instance;
}

} // namespace

std::optional<TinyAtom> TinyAtom::registerPayload(std::string payload)
{
    AtomTable& atoms = table();
    if (auto known = atoms.codes.find(std::string_view(payload)); known != atoms.codes.end())
        return TinyAtom { known->second };

    std::uint16_t code = 0;
    if (atoms.lastIssued < maximumCode) {
        code = static_cast<std::uint16_t>(++atoms.lastIssued);
    } else if (!atoms.freeCodes.empty()) {
        code = atoms.freeCodes.back();
        atoms.freeCodes.pop_back();
    } else {
        return std::nullopt;
    }
    if (auto stale = atoms.payloads.find(code); stale != atoms.payloads.end())
        atoms.erase(stale);
    // The index key must view the stored string, not the argument, which has been moved from and
    // ends with this call.
    auto entry = atoms.payloads.emplace(code, std::move(payload)).first;
    atoms.codes.emplace(std::string_view(entry->second), code);
    return TinyAtom { code };
}

std::optional<std::string> TinyAtom::release(TinyAtom atom)
{
    if (atom.code == 0)
        return std::nullopt;
    AtomTable& atoms = table();
    auto found = atoms.payloads.find(atom.code);
    if (found == atoms.payloads.end())
        return std::nullopt;
    std::string payload = found->second;
    atoms.erase(found);
    return payload;
}

std::int64_t TinyAtom::releaseUnused(const std::vector<bool>& used)
{
    AtomTable& atoms = table();
    const auto isUsed = [&](std::int64_t code) { return static_cast<std::size_t>(code) < used.size() && used[code]; };
    std::int64_t dropped = 0;
    // The loop visits every issued code again, so keeping the old list would enter codes twice and
    // give one code to two payloads.
    atoms.freeCodes.clear();
    // With 5 codes issued and 2 and 4 marked, this pushes 5, 3, 1, and registration takes 1 from
    // the back. A code whose entry is already gone is listed too, but not counted as dropped.
    for (std::int64_t code = atoms.lastIssued; code >= 1; --code) {
        if (isUsed(code))
            continue;
        if (auto entry = atoms.payloads.find(static_cast<std::uint16_t>(code)); entry != atoms.payloads.end()) {
            atoms.erase(entry);
            ++dropped;
        }
        atoms.freeCodes.push_back(static_cast<std::uint16_t>(code));
    }
    return dropped;
}

std::int64_t TinyAtom::lastAtomCode()
{
    return table().lastIssued;
}

std::int64_t TinyAtom::liveCount()
{
    return static_cast<std::int64_t>(table().payloads.size());
}

std::optional<std::string> TinyAtom::payload() const
{
    if (code == 0)
        return std::nullopt;
    const AtomTable& atoms = table();
    auto found = atoms.payloads.find(code);
    if (found == atoms.payloads.end())
        return std::nullopt;
    return found->second;
}

} // namespace Marrowick
