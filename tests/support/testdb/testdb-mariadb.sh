#!/usr/bin/env bash
# A throwaway MariaDB server with the product's catalogue table, reached
# through unixODBC and MariaDB Connector/ODBC with private ini files (nothing
# system-wide is read or changed). CTest starts it once per run (fixture
# catalogue_db_mariadb); a developer can call the same commands by hand:
#
#   testdb-mariadb.sh start  [STATE_DIR]   creates the server afresh and starts it
#   testdb-mariadb.sh stop   [STATE_DIR]   stops it and removes its folder
#   testdb-mariadb.sh status [STATE_DIR]   tells whether it answers
#   testdb-mariadb.sh env    [STATE_DIR]   prints the ODBC environment to export
#   testdb-mariadb.sh sql    [STATE_DIR] [mariadb arguments]   superuser shell on it
#   testdb-mariadb.sh server [STATE_DIR] start|stop            the server alone, data kept
#
# STATE_DIR (default: $SLIDEPUB_TESTDB_MARIADB_DIR, else build/testdb-mariadb
# of the checkout) receives odbcinst.ini, odbc.ini and testdb.env, which the
# tests read. The server lives under /tmp (a unix socket path has to stay
# short); when started by root it runs as the mysql user.
set -euo pipefail

command=${1:-}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
state_dir=${1:-${SLIDEPUB_TESTDB_MARIADB_DIR:-$here/../../../build/testdb-mariadb}}
[ $# -gt 0 ] && shift

readonly dsn=SlidePubMariaDB
readonly driver_name="MariaDB Unicode"
readonly schema=Ovsystem
readonly login=slidepub
readonly password=Kat-2006.Probe
# A login that may connect but do nothing with the catalogue table.
readonly no_rights_login=slidepub_none
readonly no_rights_password=Ohne-Rechte.1
readonly host=127.0.0.1

testdb_name=testdb-mariadb
# shellcheck source=tests/support/testdb/testdb-common.sh
. "$here/testdb-common.sh"

find_program() {
    local name candidate
    for name in "$@"; do
        for candidate in "/usr/sbin/$name" "/usr/bin/$name" "/usr/local/sbin/$name" \
            "/usr/local/bin/$name"; do
            [ -x "$candidate" ] && { echo "$candidate"; return; }
        done
        candidate=$(command -v "$name" 2>/dev/null || true)
        [ -n "$candidate" ] && { echo "$candidate"; return; }
    done
    return 1
}

# The server never runs as root: as the mysql user when root starts it,
# otherwise as the caller.
server_user() {
    if [ "$(id -u)" -eq 0 ]; then echo mysql; else id -un; fi
}

as_server_user() {
    as_user mysql "$@"
}

# The superuser's client: root over the server's own socket (unix_socket
# authentication, no password), no option files. Texts in UTF-8; the session
# reads backslashes as ordinary characters and "||" as concatenation, so test
# SQL is written the same way as for the other engines.
run_client() {
    "$SLIDEPUB_TESTDB_MARIADB_CLIENT" --no-defaults --protocol=socket \
        --socket="$SLIDEPUB_TESTDB_SOCKET" --user=root --default-character-set=utf8mb4 \
        --init-command="SET SESSION sql_mode = 'PIPES_AS_CONCAT,NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES'" \
        "$@"
}

answers() {
    run_client --connect-timeout=2 --batch --skip-column-names -e "SELECT 1" >/dev/null 2>&1
}

# Starts the server of the folder in the background, detached from the
# caller's terminal and pipes (CTest waits for those to close). Returns when
# it answers; fails when it ended first (a port taken meanwhile) or did not
# answer within a minute.
launch_server() {
    local folder=$1 port=$2 pid
    rm -f "$folder/mariadbd.pid"
    setsid bash -c 'cd / && exec "$@"' launch \
        ${as_root_prefix:+$as_root_prefix} "$SLIDEPUB_TESTDB_MARIADB_SERVER" --no-defaults \
        --datadir="$folder/data" --socket="$folder/sock/mysqld.sock" --port="$port" \
        --bind-address="$host" --pid-file="$folder/mariadbd.pid" \
        --log-error="$folder/server.log" --skip-name-resolve --skip-log-bin \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin \
        --innodb-buffer-pool-size=32M --innodb-log-file-size=16M \
        --innodb-flush-log-at-trx-commit=0 --skip-innodb-doublewrite --sync-binlog=0 \
        --max-connections=100 --lock-wait-timeout=60 --innodb-lock-wait-timeout=60 \
        </dev/null >>"$folder/launch.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        answers && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    return 1
}

stop_server() {
    local folder=$1 pid
    [ -f "$folder/mariadbd.pid" ] || return 0
    pid=$(cat "$folder/mariadbd.pid" 2>/dev/null || true)
    run_client --connect-timeout=5 -e "SHUTDOWN" >/dev/null 2>&1 || true
    [ -n "$pid" ] || return 0
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || { rm -f "$folder/mariadbd.pid"; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$folder/mariadbd.pid"
}

cmd_stop() {
    [ -f "$state_dir/testdb.env" ] || { echo "testdb-mariadb: nothing to stop in $state_dir"; return 0; }
    load_state
    local folder=$SLIDEPUB_TESTDB_SERVER_DIR
    stop_server "$folder"
    forget_server "$folder" "/tmp/slidepub-mariadb.*"
}

write_odbc_files() {
    local driver
    driver=$(find_odbc_driver libmaodbc.so odbc-mariadb)
    cat >"$state_dir/odbcinst.ini" <<EOF
[$driver_name]
Description = MariaDB Connector/ODBC
Driver = $driver
EOF
    # Username and password stay out of the data source: they come from the
    # product's settings file through SQLConnect, as in a real installation.
    # MariaDB's latin1 is Windows-1252, the installer's code page.
    cat >"$state_dir/odbc.ini" <<EOF
[ODBC Data Sources]
$dsn = catalogue of the tests on MariaDB

[$dsn]
Driver = $driver_name
Server = $host
Port = $SLIDEPUB_TESTDB_PORT
Database = $schema
Charset = latin1
EOF
}

create_catalogue() {
    run_client <<EOF
DROP USER IF EXISTS 'root'@'127.0.0.1', 'root'@'::1';
CREATE DATABASE $schema CHARACTER SET utf8mb4 COLLATE utf8mb4_nopad_bin;
CREATE TABLE $schema.O2006TrmDatei (
    TrdNam varchar(200) NOT NULL,
    TrdTxt varchar(200),
    TrdArt int,
    TrdTyp smallint NOT NULL,
    TrdVer varchar(10),
    TrdTcn varchar(32),
    TrdLiz varchar(5) NOT NULL,
    TrdMnd varchar(5) NOT NULL,
    PRIMARY KEY (TrdNam, TrdTyp, TrdLiz, TrdMnd)
) ENGINE = InnoDB;
CREATE USER '$login'@'$host' IDENTIFIED BY '$password';
GRANT SELECT, INSERT, DELETE ON $schema.O2006TrmDatei TO '$login'@'$host';
-- A login of the product that may use the schema, but not the catalogue.
CREATE TABLE $schema.O2006Andere (Nummer int) ENGINE = InnoDB;
CREATE USER '$no_rights_login'@'$host' IDENTIFIED BY '$no_rights_password';
GRANT SELECT ON $schema.O2006Andere TO '$no_rights_login'@'$host';
EOF
}

cmd_start() {
    mkdir -p "$state_dir"
    state_dir=$(cd "$state_dir" && pwd)
    # A server left behind by an interrupted run goes first.
    [ -f "$state_dir/testdb.env" ] && cmd_stop >/dev/null

    SLIDEPUB_TESTDB_MARIADB_SERVER=$(find_program mariadbd mysqld) ||
        fail "no MariaDB server (mariadbd) found; install the package mariadb-server"
    SLIDEPUB_TESTDB_MARIADB_INSTALL_DB=$(find_program mariadb-install-db mysql_install_db) ||
        fail "mariadb-install-db not found; install the package mariadb-server"
    SLIDEPUB_TESTDB_MARIADB_CLIENT=$(find_program mariadb mysql) ||
        fail "no MariaDB client (mariadb) found; install the package mariadb-client"
    as_root_prefix=
    if [ "$(id -u)" -eq 0 ]; then
        id mysql >/dev/null 2>&1 || fail "no user mysql to run the server as"
        as_root_prefix="runuser -u mysql --"
    fi

    local folder
    folder=$(mktemp -d /tmp/slidepub-mariadb.XXXXXX)
    chmod 755 "$folder"
    mkdir "$folder/data" "$folder/sock"
    chmod 700 "$folder/sock"
    [ "$(id -u)" -eq 0 ] && chown -R mysql: "$folder"

    # root may log in only over the socket, and only as the caller.
    as_server_user "$SLIDEPUB_TESTDB_MARIADB_INSTALL_DB" --no-defaults --datadir="$folder/data" \
        --auth-root-authentication-method=socket --auth-root-socket-user="$(id -un)" \
        --skip-test-db --skip-name-resolve >"$folder/install.log" 2>&1 ||
        { cat "$folder/install.log" >&2; rm -rf "$folder"; fail "mariadb-install-db failed"; }

    SLIDEPUB_TESTDB_SOCKET=$folder/sock/mysqld.sock
    # A port taken between the choice and the bind makes the start fail;
    # another port is tried then.
    local attempt started=
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$(pick_port)
        if launch_server "$folder" "$port"; then
            started=yes
            break
        fi
    done
    if [ -z "$started" ]; then
        cat "$folder/server.log" >&2 || true
        stop_server "$folder"
        rm -rf "$folder"
        fail "the server did not start (tried $attempt ports)"
    fi

    SLIDEPUB_TESTDB_PORT=$port
    create_catalogue || {
        stop_server "$folder"
        fail "creating the catalogue failed"
    }
    write_odbc_files
    cat >"$state_dir/testdb.env" <<EOF
SLIDEPUB_TESTDB_DSN=$dsn
SLIDEPUB_TESTDB_LOGIN=$login
SLIDEPUB_TESTDB_PASSWORD=$password
SLIDEPUB_TESTDB_NO_RIGHTS_LOGIN=$no_rights_login
SLIDEPUB_TESTDB_NO_RIGHTS_PASSWORD=$no_rights_password
SLIDEPUB_TESTDB_HOST=$host
SLIDEPUB_TESTDB_PORT=$port
SLIDEPUB_TESTDB_SOCKET=$SLIDEPUB_TESTDB_SOCKET
SLIDEPUB_TESTDB_SERVER_DIR=$folder
SLIDEPUB_TESTDB_MARIADB_SERVER=$SLIDEPUB_TESTDB_MARIADB_SERVER
SLIDEPUB_TESTDB_MARIADB_CLIENT=$SLIDEPUB_TESTDB_MARIADB_CLIENT
SLIDEPUB_TESTDB_SERVER_AS_ROOT_PREFIX='$as_root_prefix'
ODBCSYSINI=$state_dir
ODBCINI=$state_dir/odbc.ini
EOF
    echo "testdb-mariadb: MariaDB on $host:$port (socket $SLIDEPUB_TESTDB_SOCKET), data source $dsn"
}

cmd_status() {
    load_state
    # shellcheck disable=SC2153 # load_state sets it, from testdb.env
    if answers; then echo "testdb-mariadb: answers on $SLIDEPUB_TESTDB_HOST:$SLIDEPUB_TESTDB_PORT"; else
        echo "testdb-mariadb: no answer" >&2
        return 1
    fi
}

# Stops or starts the server of an existing folder, keeping data and port;
# for tests that need it gone for a moment.
cmd_server() {
    load_state
    as_root_prefix=$SLIDEPUB_TESTDB_SERVER_AS_ROOT_PREFIX
    case "${1:-}" in
    stop) stop_server "$SLIDEPUB_TESTDB_SERVER_DIR" ;;
    start)
        launch_server "$SLIDEPUB_TESTDB_SERVER_DIR" "$SLIDEPUB_TESTDB_PORT" ||
            fail "the server did not start again on port $SLIDEPUB_TESTDB_PORT"
        ;;
    *) fail "server wants start or stop" ;;
    esac
}

case "$command" in
start) cmd_start ;;
stop) cmd_stop ;;
status) cmd_status ;;
env) cmd_env ;;
sql)
    load_state
    run_client "$@"
    ;;
server) cmd_server "$@" ;;
*) usage "$0" 14 ;;
esac
