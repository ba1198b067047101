#!/usr/bin/env bash
# Runs the client against the local game server and the local chat server: starts Prosody (when it can) on a free
# loopback port with its files in the run folder's "chat", then the game server on a loopback port (RUN_PORT,
# default a free one) handing out the chat's credentials, points the client's game-server, define-service and chat
# settings at them, runs the client for the given seconds and always stops both servers again. The client's log
# goes to "client.log" in the home folder; the run fails when the client logged an error or counted a script error.
# Sound plays on the default device when the machine has one (a sound server or an ALSA playback device), else
# into OpenAL Soft's null driver (ALSOFT_DRIVERS, when set, decides instead).
#   run-client.sh <build folder> <data folder> <home folder> <seconds> [client options...]
# The client shows a window when a display exists; further options (--window 0|1, --window-size WxH for the screen
# in points, 1024x768 by default, --screenshot FILE) go to it.
set -uo pipefail

build=$1
data=$2
home=$3
seconds=$4
shift 4
port=${RUN_PORT:-0}

mkdir -p "$home"
client_log=$home/client.log
chat=$home/chat
chat_user=local_player
chat_password=run-$RANDOM$RANDOM
server_log=$(mktemp)
server_pid=
chat_pid=
stop_servers() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  if [ -n "$chat_pid" ]; then
    kill "$chat_pid" 2>/dev/null
    wait "$chat_pid" 2>/dev/null
  fi
  rm -f "$server_log"
}
trap stop_servers EXIT
trap 'exit 130' INT TERM

# A test authority and the server's certificate for "localhost", its rooms and 127.0.0.1.
make_chat_certificates() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=zev-run-chat-ca -keyout "$chat/ca.key" \
    -out "$chat/ca.crt" &&
  openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout "$chat/localhost.key" -out "$chat/localhost.csr" &&
  openssl x509 -req -days 2 -in "$chat/localhost.csr" -CA "$chat/ca.crt" -CAkey "$chat/ca.key" -CAcreateserial \
    -out "$chat/localhost.crt" \
    -extfile <(printf 'subjectAltName=DNS:localhost,DNS:conference.localhost,IP:127.0.0.1\n')
}

write_chat_config() {
  local ssl="{ key = \"$chat/localhost.key\"; certificate = \"$chat/localhost.crt\" }"
  cat > "$chat/prosody.cfg.lua" <<EOF
run_as_root = true
pidfile = "$chat/prosody.pid"
data_path = "$chat/data"
log = { debug = "$chat/prosody.log"; error = "$chat/prosody.err" }
interfaces = { "127.0.0.1" }
c2s_ports = { $1 }
s2s_ports = {}
modules_enabled = { "roster"; "saslauth"; "tls"; "disco"; "ping" }
modules_disabled = { "s2s"; "http"; "bosh"; "websocket" }
c2s_require_encryption = true
authentication = "internal_plain"
certificates = "$chat"
ssl = $ssl
VirtualHost "localhost"
  ssl = $ssl
Component "conference.localhost" "muc"
  muc_room_locking = false
  restrict_room_creation = false
  muc_room_default_history_length = 0
EOF
}

# Starts Prosody on a free loopback port (a few tries); sets chat_port, or leaves it empty.
chat_port=
start_chat() {
  command -v prosody >/dev/null && command -v prosodyctl >/dev/null && command -v openssl >/dev/null || return 1
  rm -rf "$chat"
  mkdir -p "$chat/data"
  make_chat_certificates >"$chat/certificates.log" 2>&1 || return 1
  local try candidate
  for try in 1 2 3; do
    candidate=$((20000 + RANDOM % 40000))
    write_chat_config "$candidate"
    if [ "$try" = 1 ]; then
      timeout 15 prosodyctl --config "$chat/prosody.cfg.lua" register "$chat_user" localhost "$chat_password" \
        >"$chat/prosodyctl.log" 2>&1 || return 1
    fi
    : > "$chat/prosody.log"
    prosody --config "$chat/prosody.cfg.lua" -F >"$chat/prosody.out" 2>&1 &
    chat_pid=$!
    for _ in $(seq 100); do
      if grep -q "Activated service 'c2s' on \[127.0.0.1\]:$candidate" "$chat/prosody.log" 2>/dev/null; then
        chat_port=$candidate
        return 0
      fi
      kill -0 "$chat_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$chat_pid" 2>/dev/null
    wait "$chat_pid" 2>/dev/null
    chat_pid=
  done
  return 1
}

chat_options=()
client_chat_options=()
if start_chat; then
  echo "make run: the local chat server listens on 127.0.0.1:$chat_port (its log: $chat/prosody.log)"
  chat_options=(--chat-port "$chat_port" --chat-user "$chat_user" --chat-password "$chat_password")
  client_chat_options=(--chat-host 127.0.0.1 --chat-ca-file "$chat/ca.crt")
else
  echo "make run: the local chat server (prosody) could not start; the client runs without chat"
fi

"$build/tools/test_game_server/test_game_server" --port "$port" "${chat_options[@]}" > >(tee "$server_log") 2>&1 &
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

# A sound server of the user's session, or an ALSA playback device: what OpenAL Soft's default device opens.
has_sound_device() {
  local runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
  [ -n "${PULSE_SERVER:-}" ] || [ -S "$runtime/pulse/native" ] || [ -S "$runtime/pipewire-0" ] ||
    compgen -G '/dev/snd/pcmC*D*p' >/dev/null
}
if [ -n "${ALSOFT_DRIVERS:-}" ]; then
  echo "make run: sound through OpenAL Soft's drivers '$ALSOFT_DRIVERS' (ALSOFT_DRIVERS)"
elif has_sound_device; then
  echo "make run: sound plays on the default sound device"
else
  echo "make run: no sound device; the sound plays into OpenAL Soft's null driver"
  export ALSOFT_DRIVERS=null
fi

echo "make run: the client's log goes to $client_log"
"$build/ZEVEngine/ios/zev_client" --data "$data" --documents "$home/Documents" --caches "$home/Caches" \
  --seconds "$seconds" --game-server "$url" --game-server-secure "$url" --define-host "$define_host" --offline-tutorial 0 \
  "${client_chat_options[@]}" "$@" >"$client_log" 2>&1
status=$?

errors=$(grep -F -e '[!!!ERROR!!!]' -e '[!!!CRIT!!!!]' "$client_log")
if [ -n "$errors" ]; then
  echo "make run: the client logged errors ($client_log):" >&2
  printf '%s\n' "$errors" | head -n 20 >&2
  [ "$status" -ne 0 ] || status=1
fi
# The client counts every script error (each shows a "Lua error" alert) and logs the count among its exit lines,
# after every script has stopped; a run without that line did not end as the client ends.
script_errors=$(sed -n 's/.*Script errors: \([0-9]*\)$/\1/p' "$client_log" | tail -n 1)
if [ -z "$script_errors" ]; then
  echo "make run: the client did not log its count of script errors ($client_log)" >&2
  [ "$status" -ne 0 ] || status=1
elif [ "$script_errors" -gt 0 ]; then
  echo "make run: the client counted $script_errors script error(s) ($client_log):" >&2
  grep -F -A 3 -e 'callLuaProc' -e 'callLuaFunc' -e 'callLuaObj' "$client_log" | head -n 20 >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
