#!/usr/bin/env bash
# The embedded SQLite catalogue of the tests, set up as scripts/demo.sh sets
# up the demo's: a database file with the product's catalogue table, reached
# through unixODBC and the SQLite ODBC driver, which loads the project's
# extension (tools/sqlite_catalogue) so that the installer's statements find
# the table as Ovsystem.O2006TrmDatei. Private ini files, nothing system-wide.
# CTest sets it up once per run (fixture catalogue_db_sqlite):
#
#   testdb-sqlite.sh start  STATE_DIR EXTENSION   creates the catalogue afresh
#   testdb-sqlite.sh stop   [STATE_DIR]           removes it
#   testdb-sqlite.sh env    [STATE_DIR]           prints the ODBC environment to export
#   testdb-sqlite.sh sql    [STATE_DIR] [sqlite3 arguments]   shell on the catalogue
#
# EXTENSION is the built libovsystem.so. STATE_DIR (default:
# $SLIDEPUB_TESTDB_SQLITE_DIR, else build/testdb-sqlite of the checkout)
# receives the database files, odbcinst.ini, odbc.ini and testdb.env.
set -euo pipefail

command=${1:-}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
state_dir=${1:-${SLIDEPUB_TESTDB_SQLITE_DIR:-$here/../../../build/testdb-sqlite}}
[ $# -gt 0 ] && shift

readonly dsn=SlidePubSQLite
readonly empty_dsn=SlidePubSQLiteNoCatalogue
readonly driver_name=SQLite3
# The driver takes no login; any user name and password connect.
readonly login=slidepub
readonly password=Kat-2006.Probe

testdb_name=testdb-sqlite
# shellcheck source=tests/support/testdb/testdb-common.sh
. "$here/testdb-common.sh"
# shellcheck source=scripts/sandbox.sh
. "$here/../../../scripts/sandbox.sh"

cmd_stop() {
    [ -f "$state_dir/testdb.env" ] || { echo "testdb-sqlite: nothing to stop in $state_dir"; return 0; }
    rm -f "$state_dir/testdb.env" "$state_dir"/catalogue*.db "$state_dir"/catalogue*.db-* \
        "$state_dir"/catalogue*.db.away
    echo "testdb-sqlite: removed"
}

cmd_start() {
    local extension=${1:-}
    [ -n "$extension" ] || fail "start wants the state folder and the built extension"
    [ -f "$extension" ] || fail "the extension $extension is not built"
    extension=$(cd "$(dirname "$extension")" && pwd)/$(basename "$extension")
    command -v sqlite3 >/dev/null 2>&1 || fail "sqlite3 not found; install the package sqlite3"
    mkdir -p "$state_dir"
    state_dir=$(cd "$state_dir" && pwd)
    cmd_stop >/dev/null

    local catalogue=$state_dir/catalogue.db empty=$state_dir/catalogue-empty.db
    # The demo's table (scripts/sandbox.sh). Tests run side by side: the write-ahead
    # log lets readers go on while one of them writes.
    sandbox_catalogue_table "$catalogue"
    sqlite3 "$catalogue" <<EOF
PRAGMA journal_mode = WAL;

-- SQLite knows neither logins nor column lengths, so nothing refuses an
-- ordinary insert. A hook for the tests of a refused one: a row whose name
-- holds "(refused at insert)" is refused.
CREATE TRIGGER RefuseAtInsert BEFORE INSERT ON O2006TrmDatei
    WHEN NEW.TrdNam LIKE '%(refused at insert)%'
BEGIN
    SELECT RAISE(ABORT, 'catalogue row refused at insert');
END;
EOF
    sqlite3 "$empty" "PRAGMA journal_mode = WAL;" >/dev/null

    cat >"$state_dir/odbcinst.ini" <<EOF
[$driver_name]
Description = SQLite ODBC driver
Driver = $(find_odbc_driver libsqlite3odbc.so libsqliteodbc)
EOF
    cat >"$state_dir/odbc.ini" <<EOF
[ODBC Data Sources]
$dsn = catalogue of the tests in SQLite
$empty_dsn = SQLite database without the catalogue table

[$dsn]
Driver = $driver_name
Database = $catalogue
NoCreat = 1
LoadExt = $extension

[$empty_dsn]
Driver = $driver_name
Database = $empty
NoCreat = 1
LoadExt = $extension
EOF
    cat >"$state_dir/testdb.env" <<EOF
SLIDEPUB_TESTDB_DSN=$dsn
SLIDEPUB_TESTDB_EMPTY_DSN=$empty_dsn
SLIDEPUB_TESTDB_LOGIN=$login
SLIDEPUB_TESTDB_PASSWORD=$password
SLIDEPUB_TESTDB_CATALOGUE=$catalogue
SLIDEPUB_TESTDB_SQLITE3=$(command -v sqlite3)
ODBCSYSINI=$state_dir
ODBCINI=$state_dir/odbc.ini
EOF
    echo "testdb-sqlite: catalogue $catalogue, data source $dsn"
}

case "$command" in
start) cmd_start "$@" ;;
stop) cmd_stop ;;
env) cmd_env ;;
sql)
    load_state
    sqlite3 -cmd ".timeout 60000" -cmd "ATTACH '$SLIDEPUB_TESTDB_CATALOGUE' AS Ovsystem" :memory: "$@"
    ;;
*) usage "$0" 17 ;;
esac
