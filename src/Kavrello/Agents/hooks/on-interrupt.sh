#!/bin/sh
# The user stopped the agent's turn: it is back at its prompt, and nothing finished.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report interrupt "$here"
