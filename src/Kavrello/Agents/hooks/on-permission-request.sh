#!/bin/sh
# The agent asks for permission to use a tool.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report permission-request "$here"
