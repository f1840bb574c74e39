# Sourced by the script tests: `expect WHAT GOT WANTED` reports a mismatch on stderr under the
# script's name and sets status to 1, so that every check of a run is reported before it ends
# with `exit "$status"`.
status=0
expect()
{
    local what="$1" got="$2" wanted="$3"
    if [ "$got" != "$wanted" ]; then
        echo "$(basename "$0" .sh): $what is '$got', not '$wanted'" >&2
        status=1
    fi
}
