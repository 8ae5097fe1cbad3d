#!/usr/bin/env bash
# Checks the network wrapper (tests/support/isolated.sh), itself run inside a private
# network with a server listening on its port 2009 as a host's server would:
# - the wrapped command gets a network of its own (loopback up, port 2009 free), its
#   own user id, and its exit status comes back;
# - on the host's network (QUORVEX_ISOLATION=host) the wrapper does not run the
#   command, fails at once and names what holds the port;
# - the server is still there, and no test reached it.
#
#   bash isolated_check.sh path-to-quorvex path-to-isolated.sh
set -u
QUORVEX=$1
ISOLATED=$2
out=$(mktemp -d)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$QUORVEX" --server >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$out"' EXIT
for i in $(seq 1 200); do
    grep -q 'Server online for 0h0m\.' "$out/server.log" && break
    kill -0 "$server" 2>/dev/null || fail "the server ended: $(tail -3 "$out/server.log")"
    sleep 0.1
done
[ -n "$(ss -Hltn 'sport = :2009')" ] || fail "the server does not listen on port 2009"

# A network of its own: the loopback up, nothing on port 2009, the same user.
inside=$(bash "$ISOLATED" bash -c 'ip -o link show lo; ss -Hltn "sport = :2009"; id -u') ||
    fail "the wrapped command failed"
echo "$inside" | head -n 1 | grep -q 'UP' || fail "the loopback is not up: $inside"
[ "$(echo "$inside" | wc -l)" -eq 2 ] || fail "something listens on port 2009 inside: $inside"
[ "$(echo "$inside" | tail -n 1)" = "$(id -u)" ] || fail "the command ran as user $(echo "$inside" | tail -n 1)"
bash "$ISOLATED" bash -c 'exit 7'
[ $? -eq 7 ] || fail "the command's exit status did not come back"

# On the host's network beside the server: refused at once, naming the holder.
begin=$(date +%s)
message=$(QUORVEX_ISOLATION=host bash "$ISOLATED" touch "$out/ran" 2>&1)
status=$?
[ "$status" -eq 125 ] || fail "the host's way gave status $status: $message"
[ ! -e "$out/ran" ] || fail "the command ran though port 2009 is taken"
echo "$message" | grep -q "port 2009 is in use on this machine (by quorvex, pid $server)" ||
    fail "the message does not name the server: $message"
[ $(($(date +%s) - begin)) -lt 10 ] || fail "the refusal took $(($(date +%s) - begin)) s"
kill -0 "$server" 2>/dev/null || fail "the server ended: $(tail -3 "$out/server.log")"
# With the port free, the host's way runs the command.
kill "$server"
wait "$server" 2>/dev/null
QUORVEX_ISOLATION=host bash "$ISOLATED" touch "$out/ran" || fail "the host's way refused a free port"
[ -e "$out/ran" ] || fail "the host's way did not run the command"

# The server saw no connection.
grep -q 'CONN' "$out/server.log" && fail "a connection reached the server: $(grep CONN "$out/server.log")"
echo "isolated: passed"
