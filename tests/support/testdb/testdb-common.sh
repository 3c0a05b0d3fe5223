# shellcheck shell=bash
# What the throwaway catalogue databases of the tests share; sourced by
# testdb.sh, testdb-mariadb.sh and testdb-sqlite.sh after they have set
# testdb_name (for messages) and state_dir.
# shellcheck disable=SC2154

fail() {
    echo "$testdb_name: $*" >&2
    exit 1
}

# find_odbc_driver FILE PACKAGE: the path of the ODBC driver library FILE.
find_odbc_driver() {
    local file=$1 package=$2 candidate
    for candidate in "/usr/lib/x86_64-linux-gnu/odbc/$file" /usr/lib/*/odbc/"$file" \
        "/usr/lib/odbc/$file" "/usr/lib64/$file" "/usr/local/lib/$file" /usr/lib/*/"$file"; do
        [ -f "$candidate" ] && { echo "$candidate"; return; }
    done
    fail "the ODBC driver $file not found; install the package $package"
}

# as_user USER COMMAND...: runs the command as USER when root calls, as the
# caller otherwise; database servers refuse to run as root.
as_user() {
    local user=$1
    shift
    if [ "$(id -u)" -eq 0 ]; then
        (cd / && runuser -u "$user" -- "$@")
    else
        (cd / && "$@")
    fi
}

load_state() {
    [ -f "$state_dir/testdb.env" ] || fail "not started: no $state_dir/testdb.env"
    # shellcheck disable=SC1091
    . "$state_dir/testdb.env"
}

# A free port on the loopback address, as far as ss can tell; the caller
# retries when a server still finds it taken.
pick_port() {
    local port
    while :; do
        port=$(shuf -i 20000-60999 -n 1)
        if command -v ss >/dev/null 2>&1 && [ -n "$(ss -Htln "sport = :$port" 2>/dev/null)" ]; then
            continue
        fi
        echo "$port"
        return
    done
}

# forget_server FOLDER PATTERN: after its server stopped, keeps the server's
# log in the state folder, removes FOLDER when it is one of ours (it matches
# the glob PATTERN) and forgets the state.
forget_server() {
    local folder=$1 pattern=$2
    [ -f "$folder/server.log" ] && cp "$folder/server.log" "$state_dir/server.log"
    # shellcheck disable=SC2254
    case "$folder" in
    $pattern) rm -rf "$folder" ;;
    esac
    rm -f "$state_dir/testdb.env"
    echo "$testdb_name: stopped"
}

cmd_env() {
    load_state
    echo "export ODBCSYSINI='$ODBCSYSINI' ODBCINI='$ODBCINI'"
}

# usage SCRIPT LAST_LINE: the script's header comment up to that line.
usage() {
    sed -n "2,$2p" "$1" | sed 's/^# \{0,1\}//'
    exit 2
}
