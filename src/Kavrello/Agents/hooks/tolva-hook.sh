# shellcheck shell=sh
# Sourced by every Tolva agent hook. Outside a Tolva pane a hook does nothing; inside one it reads
# the hook's JSON and reports to the pane through the terminal itself: agents read a hook's
# standard output, so nothing is printed there, and a hook never fails its agent. Codex runs its
# hooks in a background server it shares between its sessions, outside every pane and with the
# environment of whichever codex started it: they report through the application's folder instead.
[ -n "${TOLVA_CLI_AGENT_PROTOCOL_VERSION:-}" ] || [ "${TOLVA_AGENT_KIND:-}" = codex ] || exit 0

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

# tolva_stat PID: the process's parent, session, controlling terminal (its device number, 0 for
# none) and start time, from /proc with builtins only, in tolva_ppid, tolva_sid, tolva_tty and
# tolva_start; fails when the process cannot be read.
tolva_stat() {
    line=
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    # The name in parentheses may hold anything; the fields after its last ") " are numbers.
    # shellcheck disable=SC2086
    set -- ${line##*") "}
    [ $# -ge 20 ] || return 1
    tolva_ppid=$2 tolva_sid=$4 tolva_tty=$5 tolva_start=${20}
}

# tolva_agent_terminal: for a hook with no controlling terminal of its own (Claude Code runs each
# one in a new session), the terminal of the agent it runs under: the nearest ancestor outside the
# hook's session, which is the agent in its pane. Sets tolva_device (its pseudo-terminal) and
# tolva_agent (that process, as "pid session terminal start"); fails when that process has no
# pseudo-terminal (its pane was closed, say): the hook then reports nowhere.
tolva_agent_terminal() {
    tolva_stat $$ || return 1
    own=$tolva_sid
    pid=$tolva_ppid
    steps=0
    while [ "$pid" -gt 1 ] && [ "$steps" -lt 16 ]; do
        tolva_stat "$pid" || return 1
        if [ "$tolva_sid" != "$own" ]; then
            # The kernel's device number: major 136 is a pseudo-terminal, its minor the pts index.
            [ $(((tolva_tty >> 8) & 4095)) -eq 136 ] || return 1
            tolva_device=/dev/pts/$(((tolva_tty & 255) | ((tolva_tty >> 12) & 1048320)))
            tolva_agent="$pid $tolva_sid $tolva_tty $tolva_start"
            return 0
        fi
        pid=$tolva_ppid
        steps=$((steps + 1))
    done
    return 1
}

# tolva_still_its_terminal: the agent still has that terminal. Asked after the device is opened: a
# pane's terminal is given to another pane only after every process of the first lost it, so a
# device opened while its agent still holds it can never reach another pane.
tolva_still_its_terminal() {
    # shellcheck disable=SC2086
    set -- $tolva_agent
    tolva_stat "$1" && [ "$tolva_sid $tolva_tty $tolva_start" = "$2 $3 $4" ]
}

# tolva_channel: the folder where the running application takes reports from hooks that run
# outside its panes, in tolva_reports: "agent-reports" in its private folder, which it makes while
# it listens. Fails unless this user owns both folders and neither is a link.
tolva_channel() {
    case ${XDG_RUNTIME_DIR:-} in
    /*) base=$XDG_RUNTIME_DIR/tolva ;;
    *)
        uid=
        while read -r key _ effective _; do
            if [ "$key" = "Uid:" ]; then
                uid=$effective
                break
            fi
        done <"/proc/$$/status" 2>/dev/null
        [ -n "$uid" ] || return 1
        base=${TMPDIR:-/tmp}
        base=${base%/}/tolva-$uid
        ;;
    esac
    tolva_reports=$base/agent-reports
    [ -d "$base" ] && [ ! -h "$base" ] && [ -O "$base" ] && [ -d "$tolva_reports" ] && [ ! -h "$tolva_reports" ] && [ -O "$tolva_reports" ]
}

# tolva_parse EVENT FOLDER KIND [CHANNEL]: awk over the hook's JSON, on standard output. It reads
# no more than the JSON's first MiB, where agents put what is reported (the session, the tool and
# its target come before a file's contents); the rest of a larger one is taken unread, so its agent
# ends its write. Codex's notify event comes in the environment: nothing is read.
tolva_parse() {
    if [ "$1" = notify ]; then
        awk -v event=notify -v kind="$3" -v channel="${4:-}" -f "$2/tolva-hook.awk" </dev/null
        return 0
    fi
    head -c 1048576 | awk -v event="$1" -v kind="$3" -v channel="${4:-}" -v cut=1048576 -f "$2/tolva-hook.awk"
    [ $? -ne 3 ] || cat >/dev/null
}

# tolva_report EVENT FOLDER: the JSON comes on standard input. What could make the report fail (no
# terminal, no program) is checked first with builtins, and ends the hook quietly. Whatever awk
# meets, the hook exits 0: agents take another status as the hook's verdict (Claude Code blocks a
# tool on 2, or keeps a finished turn going).
tolva_report() {
    [ -r "$2/tolva-hook.awk" ] || exit 0
    LC_ALL=C
    export LC_ALL
    if [ -n "${TOLVA_CLI_AGENT_PROTOCOL_VERSION:-}" ]; then
        # A regular builtin: a failed redirection of a special one (":") would end the shell with 2.
        if { true >/dev/tty; } 2>/dev/null; then
            tolva_git
            tolva_parse "$1" "$2" "${TOLVA_AGENT_KIND:-claude}" >/dev/tty 2>/dev/null
            exit 0
        fi
        if tolva_agent_terminal; then
            tolva_git
            # A redirection of a group that fails ends only the group.
            { tolva_still_its_terminal && tolva_parse "$1" "$2" "${TOLVA_AGENT_KIND:-claude}" >&3; } 2>/dev/null 3>"$tolva_device"
            exit 0
        fi
    fi
    # Only Codex runs hooks away from its pane; the application finds the pane by the session.
    [ "${TOLVA_AGENT_KIND:-}" = codex ] && tolva_channel && tolva_stat $$ || exit 0
    tolva_git
    # A new file or none: never one that is already there.
    set -C
    { tolva_parse "$1" "$2" codex 1 >&3; } 2>/dev/null 3>"$tolva_reports/$$-$tolva_start"
    exit 0
}
