# shellcheck shell=bash
# A product tree and its embedded SQLite catalogue, for scripts that run the
# installer outside the tests: scripts/demo.sh and scripts/bench.sh, and the
# catalogue table for tests/support/testdb/testdb-sqlite.sh. Sourced, not run:
#   . "$root/scripts/sandbox.sh"

# sandbox_product_tree BASE: the product's folders below BASE, the working
# directory Programme/SlidePub two levels below it, and the archiver.
sandbox_product_tree() {
    local base=$1
    mkdir -p "$base/Programme/SlidePub" "$base/Transfer/Vidazara Dirodav" \
        "$base/Zusatzmodule/ExternePraesentationen" "$base/cgi-bin" "$base/Files" \
        "$base/Orvantica_php/log"
    ln -s /usr/bin/zip "$base/cgi-bin/zip"
}

# sandbox_preview_template BASE: the template of the preview picture, a 1x1 GIF.
sandbox_preview_template() {
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;' \
        >"$1/Zusatzmodule/ExternePraesentationen/_Eigene.gif"
}

# sandbox_catalogue_table DATABASE: the SQLite database file with the
# product's catalogue table, empty.
sandbox_catalogue_table() {
    sqlite3 "$1" "CREATE TABLE O2006TrmDatei (
    TrdNam varchar(200), TrdTxt varchar(200), TrdArt int, TrdTyp smallint,
    TrdVer varchar(10), TrdTcn varchar(32), TrdLiz varchar(5), TrdMnd varchar(5),
    PRIMARY KEY (TrdNam, TrdTyp, TrdLiz, TrdMnd));"
}

# sandbox_data_source ODBC_DIR DSN DATABASE EXTENSION: private odbcinst.ini
# and odbc.ini in ODBC_DIR (for ODBCSYSINI and ODBCINI) with the data source
# DSN on the SQLite file DATABASE, through the SQLite ODBC driver, which loads
# the catalogue extension EXTENSION (the built libovsystem.so).
sandbox_data_source() {
    local odbc_dir=$1 dsn=$2 database=$3 extension=$4
    mkdir -p "$odbc_dir"
    cat >"$odbc_dir/odbcinst.ini" <<INI
[SQLite3]
Description=SQLite ODBC driver
Driver=$(find /usr/lib -name libsqlite3odbc.so | head -n 1)
INI
    cat >"$odbc_dir/odbc.ini" <<INI
[$dsn]
Driver=SQLite3
Database=$database
NoCreat=1
LoadExt=$extension
INI
}

# sandbox_settings SETTINGS_TOOL BASE LOGIN PASSWORD DSN: the product's
# settings file with the encrypted database login, written by the operator
# tool slidepub-settings.
sandbox_settings() {
    local tool=$1 base=$2 pair
    for pair in "LOGIN=$3" "PASS=$4" DB_SYSTEM=SQLite "DATABASE=$5"; do
        "$tool" set "$base/Files/Orvantica.Ini" "${pair%%=*}" "${pair#*=}"
    done
}
