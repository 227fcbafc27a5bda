#!/bin/sh
# Claude Code tells the user something: waiting for a reply, or for a permission.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report notification "$here"
