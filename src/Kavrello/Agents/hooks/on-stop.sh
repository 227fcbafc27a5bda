#!/bin/sh
# The agent's turn ended.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report stop "$here"
