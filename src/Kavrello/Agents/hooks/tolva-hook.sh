# shellcheck shell=sh
# Sourced by every Tolva agent hook. Outside a Tolva pane a hook does nothing; inside one it reads
# the hook's JSON and reports to the pane through the terminal itself (/dev/tty): agents read a
# hook's standard output, so nothing is printed there, and a hook never fails its agent.
[ -n "${TOLVA_CLI_AGENT_PROTOCOL_VERSION:-}" ] || exit 0

# tolva_report EVENT FOLDER: the JSON comes on standard input.
tolva_report() {
    { LC_ALL=C awk -v event="$1" -v kind="${TOLVA_AGENT_KIND:-claude}" -f "$2/tolva-hook.awk" >/dev/tty; } 2>/dev/null
    exit 0
}
