#!/bin/sh
# The agent is about to use a tool: it works, on that tool and target.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report pre-tool-use "$here"
