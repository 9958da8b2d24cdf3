# Sourced by the measuring scripts: starts Xvfb on a display number nobody uses, logging to
# "$work/xvfb.log", and sets xvfb_pid and DISPLAY. The caller's cleanup kills it.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${MEASURE_SCREEN:-1920x1200}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.05; done
export DISPLAY=":$display"
