# shellcheck shell=sh
# Sourced by every Tolva agent hook. Outside a Tolva pane a hook does nothing; inside one it reads
# the hook's JSON and reports to the pane through the terminal itself (/dev/tty): agents read a
# hook's standard output, so nothing is printed there, and a hook never fails its agent.
[ -n "${TOLVA_CLI_AGENT_PROTOCOL_VERSION:-}" ] || exit 0

# tolva_report EVENT FOLDER: the JSON comes on standard input. Starting a process is most of a
# hook's cost, so awk replaces the shell instead of running beside it; what could make awk fail
# (no terminal, no program) is checked first with builtins, and ends the hook quietly.
tolva_report() {
    # A regular builtin: a failed redirection of a special one (":") would end the shell with 2.
    { true >/dev/tty; } 2>/dev/null || exit 0
    [ -r "$2/tolva-hook.awk" ] || exit 0
    LC_ALL=C
    export LC_ALL
    exec awk -v event="$1" -v kind="${TOLVA_AGENT_KIND:-claude}" -f "$2/tolva-hook.awk" >/dev/tty 2>/dev/null
}
