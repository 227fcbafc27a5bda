#!/bin/sh
# The model answered the agent's request, or the request failed.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report post-model-request "$here"
