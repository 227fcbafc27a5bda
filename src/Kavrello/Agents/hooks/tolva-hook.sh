# shellcheck shell=sh
# Sourced by every Tolva agent hook. Outside a Tolva pane a hook does nothing; inside one it reads
# the hook's JSON and reports to the pane through the terminal itself (/dev/tty): agents read a
# hook's standard output, so nothing is printed there, and a hook never fails its agent.
[ -n "${TOLVA_CLI_AGENT_PROTOCOL_VERSION:-}" ] || exit 0

# tolva_git: the checkout of the folder the agent runs its hook in (the agent's own), read from
# git's files with builtins only: TOLVA_HOOK_GIT_TOP is its top level and TOLVA_HOOK_GIT_BRANCH
# the branch checked out there (empty when HEAD is detached); both empty outside a checkout.
tolva_git() {
    TOLVA_HOOK_GIT_TOP=
    TOLVA_HOOK_GIT_BRANCH=
    export TOLVA_HOOK_GIT_TOP TOLVA_HOOK_GIT_BRANCH
    dir=${PWD:-}
    case $dir in /*) ;; *) return 0 ;; esac
    while :; do
        if [ -f "$dir/.git/HEAD" ]; then
            gitdir=$dir/.git
            break
        fi
        # A linked worktree or a submodule: ".git" is a file naming the git directory.
        if [ -f "$dir/.git" ]; then
            line=
            { read -r line <"$dir/.git"; } 2>/dev/null
            gitdir=${line#gitdir: }
            [ "$gitdir" != "$line" ] || return 0
            case $gitdir in /*) ;; *) gitdir=$dir/$gitdir ;; esac
            break
        fi
        [ -n "$dir" ] || return 0
        dir=${dir%/*}
    done
    head=
    { read -r head <"$gitdir/HEAD"; } 2>/dev/null
    TOLVA_HOOK_GIT_TOP=${dir:-/}
    case $head in "ref: refs/heads/"?*) TOLVA_HOOK_GIT_BRANCH=${head#ref: refs/heads/} ;; esac
}

# tolva_report EVENT FOLDER: the JSON comes on standard input. Starting a process is most of a
# hook's cost, so awk replaces the shell instead of running beside it; what could make awk fail
# (no terminal, no program) is checked first with builtins, and ends the hook quietly.
tolva_report() {
    # A regular builtin: a failed redirection of a special one (":") would end the shell with 2.
    { true >/dev/tty; } 2>/dev/null || exit 0
    [ -r "$2/tolva-hook.awk" ] || exit 0
    tolva_git
    LC_ALL=C
    export LC_ALL
    exec awk -v event="$1" -v kind="${TOLVA_AGENT_KIND:-claude}" -f "$2/tolva-hook.awk" >/dev/tty 2>/dev/null
}
