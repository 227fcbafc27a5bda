// Agent signal bodies through the parser and the handler's bookkeeping: a body is program output
// of any shape, and neither may crash, hang or grow without bound on it.
#include "Terminal/AgentSignal.h"
#include "Terminal/TerminalAgentBookkeeping.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto signal = Terminal::AgentSignal::parse(body)) {
        if (const auto* state = std::get_if<Terminal::AgentSignal::StateReport>(&signal->report)) {
            const QString detail = state->waitingDetail();
            (void)Terminal::AgentSignal::readAwaiting(detail);
            (void)Terminal::AgentSignal::printable(state->fields);
        }
    }
    (void)Terminal::AgentSignal::printable(body);

    static double clock = 1;
    static Terminal::TerminalAgentBookkeeping agents([] { return clock; });
    clock += 0.25;
    agents.handleAgentSignal("p", body);
    if (agents.lifecycleMachines.size() > 1)
        __builtin_trap();
    return 0;
}
