#!/bin/sh
# Codex's notify program: the event comes as JSON in the last argument; a finished turn is reported.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
last=
for last; do :; done
# Handed over in the environment: a pipe would cost a process more.
TOLVA_HOOK_JSON=$last
export TOLVA_HOOK_JSON
tolva_report notify "$here"
