/*
 * Holds a pull request's number and its address as text.
 */
#pragma once

#include <QString>

namespace TerminalProcessDomain {

struct PullRequestRef {
    int number = 0;
    QString url;

    bool operator==(const PullRequestRef&) const = default;
};

} // namespace TerminalProcessDomain
