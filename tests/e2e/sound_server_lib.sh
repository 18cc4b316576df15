# A private sound server for the end-to-end tests that play and record through a real one
# (sourced after shell_e2e_lib.sh). The server is the user's kind of server, run for this test
# alone: its own runtime directory and socket under $work, null sinks and sources for devices,
# no sound hardware. Everything it starts (servers, captures, feeders) is ended by its process
# id when the script exits.
#
#   start_pulse ARGS...     PulseAudio with the native socket and the given -L module lines
#   need_pulse ARGS...      the same, or skip the test (exit 77) when no server can start
#   start_pipewire          PipeWire with its PulseAudio layer on the same socket path, or 1
#   kill_server             ends the server at once (SIGKILL), as a crash of it does
#   pulse_program           the shell in tmux talks to the server: SDL's pulseaudio back end
#   capture SOURCE FORMAT RATE CHANNELS FILE   records SOURCE into FILE (raw) in the background
#   keep_busy SINK RATE CHANNELS               plays silence into SINK so that its monitor flows
#   wait_growing FILE                          until FILE has grown (the capture flows)
#   stop_pid PID                               ends one helper
#   end_sound_helpers                          ends every helper (the server stays)
# Captures and the test's own tools run with shared memory off, which makes a capture exact (a
# server bug drops samples of small-format captures over shared memory otherwise).

command -v python3 >/dev/null || { echo "python3 is needed" >&2; exit 1; }
sound_dir="$work/sound"
mkdir -p "$sound_dir/runtime" "$sound_dir/home"
chmod 700 "$sound_dir/runtime"
cat >"$sound_dir/client.conf" <<'EOF'
autospawn = no
enable-shm = no
enable-memfd = no
EOF
export PULSE_CLIENTCONFIG="$sound_dir/client.conf"
export PULSE_SERVER="unix:$sound_dir/pa.sock"
# The test's tools and the program are the server's clients; a client keeps a cookie and a
# runtime directory under HOME and XDG_RUNTIME_DIR, so both are the test's own.
mkdir -p "$sound_dir/client-home" "$sound_dir/client-runtime"
chmod 700 "$sound_dir/client-runtime"
export HOME="$sound_dir/client-home" XDG_RUNTIME_DIR="$sound_dir/client-runtime"
server_pids=()
helper_pids=()
trap 'end_sound; end_tmux; rm -rf "$work"' EXIT

skip() {
  echo "SKIP: $*"
  exit 77
}

# Ends a process of this run and waits until it is gone.
stop_pid() {
  local pid="$1"
  [ -n "$pid" ] || return 0
  kill -9 "$pid" 2>/dev/null || return 0
  { wait "$pid"; } 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
}

# Ends the captures, feeders and players, leaving the server.
end_sound_helpers() {
  local pid
  for pid in "${helper_pids[@]}"; do stop_pid "$pid"; done
  helper_pids=()
}

end_sound() {
  end_sound_helpers
  kill_server
}

# The servers' own environment: nothing of the user's session reaches them (bus: PipeWire's
# session bus, while it runs).
bus=""
server_env_words() {
  env_words=(env -i PATH="$PATH" HOME="$sound_dir/home" XDG_RUNTIME_DIR="$sound_dir/runtime"
             XDG_CONFIG_HOME="$sound_dir/home/.config" LANG=C)
  [ -z "$bus" ] || env_words+=(DBUS_SESSION_BUS_ADDRESS="$bus")
}
server_env() {
  server_env_words
  "${env_words[@]}" "$@"
}

# Starts a server process in the background with its output in LOG; its pid (the server's own,
# not a shell's: the subshell becomes env, which becomes the server) joins server_pids.
start_server_process() {
  local log="$1"
  shift
  server_env_words
  (exec "${env_words[@]}" "$@" >"$log" 2>&1) &
  server_pids+=("$!")
}

server_up() {
  for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

start_pulse() {
  command -v pulseaudio >/dev/null && command -v pactl >/dev/null || return 1
  local modules=() m
  for m in "$@"; do modules+=(-L "$m"); done
  rm -f "$sound_dir/pa.sock"
  bus=""
  start_server_process "$sound_dir/pulse.log" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit=yes --use-pid-file=no -L "module-native-protocol-unix socket=$sound_dir/pa.sock auth-anonymous=1" \
    "${modules[@]}"
  server_up
}

need_pulse() {
  start_pulse "$@" || skip "no private PulseAudio server could be started: $(tail -1 "$sound_dir/pulse.log" 2>/dev/null)"
}

# PipeWire, its session manager and its PulseAudio layer on a session bus of their own; the
# layer's socket is linked to the path PULSE_SERVER names.
start_pipewire() {
  local tool
  for tool in pipewire wireplumber pipewire-pulse dbus-daemon pactl; do
    command -v "$tool" >/dev/null || return 1
  done
  rm -f "$sound_dir/pa.sock"
  bus=""
  start_server_process "$sound_dir/dbus.log" dbus-daemon --session --address="unix:path=$sound_dir/bus" --nofork --nopidfile
  for _ in $(seq 50); do [ -S "$sound_dir/bus" ] && break; sleep 0.05; done
  bus="unix:path=$sound_dir/bus"
  start_server_process "$sound_dir/pipewire.log" pipewire
  sleep 0.3
  start_server_process "$sound_dir/wireplumber.log" wireplumber
  start_server_process "$sound_dir/pipewire-pulse.log" pipewire-pulse
  for _ in $(seq 100); do [ -S "$sound_dir/runtime/pulse/native" ] && break; sleep 0.05; done
  ln -sf "$sound_dir/runtime/pulse/native" "$sound_dir/pa.sock"
  server_up
}

kill_server() {
  local pid
  for pid in "${server_pids[@]}"; do stop_pid "$pid"; done
  server_pids=()
}

# The shell in tmux gets the server and SDL's pulseaudio back end for the program it starts
# (and, for a sanitized build, what its leak check leaves to the sound libraries).
pulse_program() {
  local suppressions
  suppressions="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sound_server_lsan.supp"
  send_keys "export PULSE_SERVER='$PULSE_SERVER' PULSE_CLIENTCONFIG='$PULSE_CLIENTCONFIG'" \
    " HOME='$HOME' XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' LSAN_OPTIONS='suppressions=$suppressions'" Enter
  AUDIO=pulseaudio
}

capture() {
  parec -d "$1" --raw --format="$2" --rate="$3" --channels="$4" --latency-msec=20 >"$5" 2>/dev/null &
  helper_pids+=("$!")
  capture_pid=$!
}

# The silence is 16-bit whatever the sink's format: a server may fill the start of a stream
# with zero bytes of the stream's own format, which in 8 bits is not silence.
keep_busy() {
  pacat -p -d "$1" --raw --format=s16le --rate="$2" --channels="$3" --latency-msec=20 </dev/zero 2>/dev/null &
  helper_pids+=("$!")
}

wait_growing() {
  local first
  first="$(stat -c %s "$1" 2>/dev/null || echo 0)"
  for _ in $(seq 100); do
    [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt "$((first + 4096))" ] && return 0
    sleep 0.05
  done
  fail "the capture of the sink's monitor does not flow"
}

# A WAV file of numbered frames: 16-bit stereo frame i holds left = i & 0xFFFF and right =
# (i >> 16) ^ 0x5A5A, so that no frame is silence and any drop, repeat or reordering shows;
# 8-bit mono holds seeded random bytes 1..255. Also writes the samples alone to FILE.raw.
numbered_wav() {
  python3 - "$@" <<'PY'
import random, struct, sys
path, bits, channels, rate, frames = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
if bits == 16:
    data = b"".join(struct.pack("<HH", i & 0xFFFF, (i >> 16) ^ 0x5A5A) for i in range(frames))
else:
    rng = random.Random(8)
    data = bytes(rng.randrange(1, 256) for _ in range(frames * channels))
block = channels * bits // 8
header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack(
    "<IHHIIHH", 16, 1, channels, rate, rate * block, block, bits) + b"data" + struct.pack("<I", len(data))
open(path, "wb").write(header + data)
open(path + ".raw", "wb").write(data)
PY
}
