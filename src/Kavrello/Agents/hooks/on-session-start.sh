#!/bin/sh
# A session starts (or ends): the pane's agent is idle, with its session id.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report session-start "$here"
