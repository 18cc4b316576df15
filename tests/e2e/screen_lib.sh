# Reading the tmux pane of session $session (sourced by the end-to-end scripts, after
# tmux_socket_lib.sh): what it shows, waiting for a text, and failing with the screen shown.
screen() { tmux capture-pane -t "$session" -p; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  screen >&2 || true
  exit 1
}

# Waits up to 10 s for the screen to show a text.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# Fails unless the screen shows the text now.
expect_screen() { screen | grep -qF -- "$1" || fail "the screen does not show: $1"; }
