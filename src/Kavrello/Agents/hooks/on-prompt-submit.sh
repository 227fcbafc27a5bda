#!/bin/sh
# The user sent a prompt: the agent works on it (the prompt is the goal).
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report prompt-submit "$here"
