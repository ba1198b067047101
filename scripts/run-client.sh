#!/usr/bin/env bash
# Runs the client against the local game server: starts the server on a loopback port (RUN_PORT, default a free
# one), points the client's game-server and define-service settings at it, runs the client for the given seconds
# and always stops the server again.
#   run-client.sh <build folder> <data folder> <home folder> <seconds> [client options...]
# The client shows a window when a display exists; further options (--window 0|1, --screenshot FILE) go to it.
set -uo pipefail

build=$1
data=$2
home=$3
seconds=$4
shift 4
port=${RUN_PORT:-0}

server_log=$(mktemp)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -f "$server_log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

"$build/tools/test_game_server/test_game_server" --port "$port" > >(tee "$server_log") 2>&1 &
server_pid=$!

url=
for _ in $(seq 100); do
  url=$(sed -n 's|^test_game_server: listening on \(http://127\.0\.0\.1:[0-9]*/\).*|\1|p' "$server_log")
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "make run: the local game server failed to start" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "make run: the local game server did not report its address within 10 s" >&2
  exit 1
fi
define_host=${url#http://}
define_host=${define_host%/}

# OpenAL Soft plays into its null driver unless told otherwise.
ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null} "$build/ZEVEngine/ios/zev_client" --data "$data" --documents "$home/Documents" --caches "$home/Caches" \
  --seconds "$seconds" --game-server "$url" --game-server-secure "$url" --define-host "$define_host" --offline-tutorial 0 "$@"
