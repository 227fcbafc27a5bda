/*
 * Maps branch kinds to their raw texts and back through one table, so both directions agree; a
 * text that is not listed, such as "Head", gives no value.
 */
#include "GitDomain/GitBranchKind.h"

namespace GitDomain {

namespace {

const detail::RawValueTable<GitBranchKind, 5> branchKinds = {
    {GitBranchKind::head, u"head"},     {GitBranchKind::local, u"local"},   {GitBranchKind::remote, u"remote"},
    {GitBranchKind::tag, u"tag"},       {GitBranchKind::folder, u"folder"},
};

} // namespace

QString rawValue(GitBranchKind kind) { return detail::rawValueOfCase(branchKinds, kind); }

template <>
std::optional<GitBranchKind> fromRawValue<GitBranchKind>(QStringView raw) { return detail::caseForRawValue(branchKinds, raw); }

} // namespace GitDomain
