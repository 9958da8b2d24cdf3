# Sourced by the measuring scripts when MEASURE_SOUND=server: starts a private sound server
# (PulseAudio, its output a null sink at the speaker's 48 kHz) in "$work/pulse", and sets
# sound_pid and PULSE_SERVER, so that the program's sound goes where a desktop's goes and the
# server's work for it can be counted. The caller's cleanup kills it.
command -v pulseaudio >/dev/null || { echo "measure: MEASURE_SOUND=server needs pulseaudio (apt-get install pulseaudio)" >&2; exit 2; }
mkdir -p "$work/pulse"
HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no --disable-shm=no --log-target=file:"$work/pulse/log" \
  --load="module-null-sink sink_name=speaker rate=48000" \
  --load="module-native-protocol-unix socket=$work/pulse/native" >"$work/pulse/out.log" 2>&1 &
sound_pid=$!
for _ in $(seq 100); do [ -S "$work/pulse/native" ] && break; sleep 0.05; done
[ -S "$work/pulse/native" ] || { echo "measure: the sound server did not start (see $work/pulse/log)" >&2; exit 2; }
export PULSE_SERVER="unix:$work/pulse/native"
