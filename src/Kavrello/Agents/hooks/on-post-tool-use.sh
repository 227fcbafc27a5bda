#!/bin/sh
# A tool has run (or failed): the agent goes on working with its result.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report post-tool-use "$here"
