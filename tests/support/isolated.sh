#!/usr/bin/env bash
# Runs a test command in a private network of its own, so that the tests' servers
# (fixed TCP port 2009), their clients and their X displays (abstract unix sockets)
# never meet the machine's own, nor another test's running at the same time:
#
#   bash tests/support/isolated.sh COMMAND [ARGS...]
#
# As root: a new network namespace (unshare -n) with its loopback up. Otherwise a new
# user and network namespace (unshare -rn) where the kernel allows one; the command
# then runs in a further user namespace that maps the user back to itself, so that it
# runs with the user's own id and no privileges, as it would on the host. Where
# neither can be made, the command runs on the host's network, one such command at a
# time (a lock in /tmp), and only once port 2009 is free: when something else
# listens there the command is not run and the message names what holds the port.
#
# QUORVEX_ISOLATION=root|user|host picks a way instead of the first that works.
# The exit status is the command's; 125 when no way could be used.
set -u
PORT=2009
me="isolated"

if [ "${1:-}" = --inside ]; then
    # Inside the new namespaces: bring the loopback up, then drop to the user's id.
    shift
    uid=$1 gid=$2
    shift 2
    if ! ip link set lo up 2>/dev/null; then
        echo "$me: the loopback of the private network could not be brought up (is iproute2's ip installed?)" >&2
        exit 125
    fi
    if [ "$uid" != 0 ]; then
        exec unshare --map-user="$uid" --map-group="$gid" -- "$@"
    fi
    exec "$@"
fi

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 125; }

# What listens on the port, as "name, pid N", "" when nothing does.
port_holder() {
    local line who
    if command -v ss >/dev/null 2>&1; then
        line=$(ss -Hltnp "sport = :$PORT" 2>/dev/null | head -n 1)
        [ -n "$line" ] || return 0
        who=$(echo "$line" | sed -n 's/.*users:(("\([^"]*\)",pid=\([0-9]*\).*/\1, pid \2/p')
        echo "${who:-a process of another user}"
        return 0
    fi
    # Without ss: a listening socket (state 0A) on the port in the kernel's tables.
    if awk -v port="$(printf '%04X' "$PORT")" 'FNR > 1 { split($2, a, ":"); if (a[2] == port && $4 == "0A") found = 1 }
        END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
        echo "an unknown process"
    fi
}

run_on_host() {
    local lock=/tmp/quorvex-port$PORT.lock holder
    # One command on the host's network at a time: the tests' servers share the port.
    { exec 9>>"$lock"; } 2>/dev/null || { exec 9<"$lock"; } 2>/dev/null ||
        { echo "$me: cannot open $lock" >&2; exit 125; }
    flock 9
    holder=$(port_holder)
    if [ -n "$holder" ]; then
        echo "$me: port $PORT is in use on this machine (by $holder), and no private network" \
            "could be made here (unshare -n needs root, unshare -rn unprivileged user namespaces):" \
            "not running $*" >&2
        exit 125
    fi
    exec "$@"
}

self=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
uid=$(id -u)
gid=$(id -g)
way=${QUORVEX_ISOLATION:-}
if [ -z "$way" ]; then
    if [ "$uid" = 0 ] && unshare -n true 2>/dev/null; then
        way=root
    elif unshare -rn true 2>/dev/null; then
        way=user
    else
        way=host
    fi
fi
case $way in
root) exec unshare -n -- bash "$self" --inside 0 0 "$@" ;;
user) exec unshare -rn -- bash "$self" --inside "$uid" "$gid" "$@" ;;
host) run_on_host "$@" ;;
*) echo "$me: QUORVEX_ISOLATION must be root, user or host, not '$way'" >&2; exit 125 ;;
esac
