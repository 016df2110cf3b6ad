#!/usr/bin/env bash
# A throw-away MariaDB server for the tests, on 127.0.0.1 and a free port, in its own temporary
# folder. Never touches the system-wide server: no shared socket, pid file or option file.
#
#   mariadb-fixture.sh start <state-dir> [<parent>]   initialise, start, write <state-dir>/info
#   mariadb-fixture.sh stop <state-dir>    stop the server of <state-dir>/info and remove its folder
#
# The server's folder is made in <parent>, $TMPDIR by default: a test's own server's in the test's
# folder, which goes with the test however it ends.
#
# The info file holds key=value lines: host, port, user, password, socket, dir, pid, seconds.
# An initialised data folder is copied for each start: the one CVX_MARIADB_TEMPLATE names, which
# every server of a build folder shares (the suite's and the tests' own), or <state-dir>/template.
# dir also holds cvx.cnf (test user over TCP) and root.cnf (root over the socket) for the client.
set -euo pipefail
# Debian installs the server in /usr/sbin, which a user's PATH lacks.
PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"

die() { echo "mariadb-fixture: $*" >&2; exit 1; }

info_value() { sed -n "s/^$2=//p" "$1/info" 2>/dev/null | head -n 1; }

running() { # <pid>: alive and not a zombie waiting to be reaped. Builtins only: a server's keeper asks
    # twice a second for as long as the server runs.
    local stat=
    [ -n "$1" ] && { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

stop_server() { # <work-dir> [keep]
    local work=$1 pid="" i
    [ -n "$work" ] && [ -d "$work" ] || return 0
    [ -f "$work/pid" ] && pid=$(cat "$work/pid" 2>/dev/null || true)
    # A server a test paused (kill -STOP) answers no SHUTDOWN: it goes on first.
    if [ -n "$pid" ]; then kill -CONT "$pid" 2>/dev/null || true; fi
    if [ -S "$work/sock" ]; then
        timeout 20 mariadb --no-defaults --socket="$work/sock" -uroot -e SHUTDOWN >/dev/null 2>&1 || true
    elif running "$pid"; then
        # Its socket gone with its folder (a killed test's, removed by the test's keeper): it stops on TERM as well.
        kill -TERM "$pid" 2>/dev/null || true
    fi
    for ((i = 0; i < 200; i++)); do
        running "$pid" || break
        sleep 0.05
    done
    # It may end between the look and the kill: that is no failure of the stop.
    if running "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
    [ "${2:-}" = keep ] && return 0
    # Only ever remove a folder this script made.
    case "$work" in
        */cvx-mariadb-*) rm -rf "$work" ;;
    esac
}

stop() { # <state-dir>
    local state=$1 work
    work=$(info_value "$state" dir)
    stop_server "$work"
    rm -f "$state/info"
}

# Runs the server as its child, so that it is reaped as soon as it ends, and stops it when the
# owner (ctest, or a test program run by hand) dies without stopping it.
serve() { # <state-dir> <work-dir> <owner-pid> <mariadbd options...>
    local state=$1 work=$2 owner=$3 pid
    shift 3
    mariadbd "$@" </dev/null >/dev/null 2>&1 &
    pid=$!
    while running "$pid" && kill -0 "$owner" 2>/dev/null; do
        sleep 0.5
    done
    if running "$pid"; then
        stop_server "$work"
        # Its folder may have gone with the owner's temporary folder: the server is ours all the same.
        if running "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
        [ "$(info_value "$state" dir)" = "$work" ] && rm -f "$state/info"
    fi
    wait "$pid" 2>/dev/null || true
}

elapsed() { # since $begin, in seconds with milliseconds
    local now=${EPOCHREALTIME//[.,]/} ms
    ms=$(((now - begin) / 1000))
    printf '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

free_port() {
    local port i
    for ((i = 0; i < 50; i++)); do
        port=$((20000 + RANDOM % 40000))
        # Read whole before testing: a grep -q stopping early could fail the pipeline (pipefail).
        if [ -z "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; then
            echo "$port"
            return
        fi
    done
    die "no free port found"
}

start() { # <state-dir> <parent>
    local state=$1 parent=$2 begin port password server version user_option=() i
    begin=${EPOCHREALTIME//[.,]/}
    mkdir -p "$state"
    [ -f "$state/info" ] && stop "$state" # left by an interrupted run
    # Under /tmp: a socket path must stay short, whatever the build folder's path.
    work=$(mktemp -d "$parent/cvx-mariadb-XXXXXX")
    chmod 700 "$work"
    # Each server has a temporary folder of its own: a starting server removes every "#sql*" file
    # there, which in a shared /tmp are the temporary tables of the servers already running.
    mkdir "$work/tmp"
    trap 'stop_server "$work"' EXIT
    [ "$(id -u)" -eq 0 ] && user_option=(--user=root)

    write_options() { # <port>
        cat >"$work/my.cnf" <<EOF
[mariadbd]
datadir=$work/data
socket=$work/sock
pid-file=$work/pid
log-error=$work/error.log
tmpdir=$work/tmp
bind-address=127.0.0.1
port=$1
skip-networking=0
skip-name-resolve
skip-log-bin
performance_schema=OFF
character-set-server=utf8mb4
collation-server=utf8mb4_unicode_ci
innodb_buffer_pool_size=16M
innodb_log_file_size=8M
innodb_doublewrite=0
innodb_flush_log_at_trx_commit=0
innodb_fast_shutdown=2
EOF
    }

    write_options 0
    # A fresh data folder is a copy of one initialised once per server version. The first start
    # makes it while the others wait, under a lock only this script takes, held for a bounded time.
    version=$(mariadbd --version)
    template=${CVX_MARIADB_TEMPLATE:-$state/template}
    mkdir -p "$(dirname "$template")"
    (
        flock -w 300 9 || die "the lock of $template was not free within 5 minutes"
        if [ "$(cat "$template/version" 2>/dev/null)" != "$version" ]; then
            rm -rf "$template.new"
            mariadb-install-db --defaults-file="$work/my.cnf" "${user_option[@]}" \
                --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
                >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; die "mariadb-install-db failed"; }
            mkdir -p "$template.new"
            cp -a "$work/data" "$template.new/data"
            echo "$version" >"$template.new/version"
            rm -rf "$template"
            mv "$template.new" "$template"
        else
            cp -a "$template/data" "$work/data"
        fi
    ) 9>>"$template.lock" || exit 1

    # Another process may take the port between the check and the bind: try again on another one.
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        write_options "$port"
        : >"$work/error.log"
        setsid "$0" serve "$state" "$work" "$PPID" --defaults-file="$work/my.cnf" "${user_option[@]}" \
            </dev/null >/dev/null 2>&1 &
        server=$!
        for ((i = 0; i < 300; i++)); do
            if mariadb-admin --no-defaults --socket="$work/sock" -uroot ping >/dev/null 2>&1; then
                break 2
            fi
            running "$server" || break
            sleep 0.05
        done
        stop_server "$work" keep
        server=""
        grep -q "Bind on TCP/IP port" "$work/error.log" || break
    done
    [ -n "$server" ] || { cat "$work/error.log" >&2; die "mariadbd did not start"; }

    password=$(head -c 18 /dev/urandom | base64 | tr '+/' 'xy')
    mariadb --no-defaults --socket="$work/sock" -uroot <<EOF
DELETE FROM mysql.global_priv WHERE User = '' OR (User = 'root' AND Host <> 'localhost');
FLUSH PRIVILEGES;
CREATE USER 'cvx'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'cvx'@'127.0.0.1';
EOF
    printf '[client]\nhost=127.0.0.1\nport=%s\nuser=cvx\npassword=%s\n' "$port" "$password" >"$work/cvx.cnf"
    printf '[client]\nsocket=%s\nuser=root\n' "$work/sock" >"$work/root.cnf"
    trap - EXIT

    (umask 077 && cat >"$state/info.new" <<EOF
host=127.0.0.1
port=$port
user=cvx
password=$password
socket=$work/sock
dir=$work
pid=$(cat "$work/pid")
seconds=$(elapsed)
EOF
    )
    mv "$state/info.new" "$state/info"
    echo "MariaDB on 127.0.0.1:$port, started in $(info_value "$state" seconds) s"
}

[ $# -ge 2 ] || die "usage: $0 start|stop <state-dir>"
command=$1
shift
case "$command" in
    start) start "$(realpath -m "$1")" "$(realpath -m "${2:-${TMPDIR:-/tmp}}")" ;;
    stop) stop "$(realpath -m "$1")" ;;
    serve) serve "$@" ;;
    *) die "unknown command $command" ;;
esac
