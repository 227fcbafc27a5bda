#!/bin/sh
# The agent asks its model for the next step: it works.
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
# shellcheck source=SCRIPTDIR/tolva-hook.sh
. "$here/tolva-hook.sh"
tolva_report pre-model-request "$here"
