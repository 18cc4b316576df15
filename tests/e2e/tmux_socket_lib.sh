# tmux on a server of this script's own (sourced by the end-to-end scripts): every tmux call
# goes to the socket sonitrek_e2e_<pid>, so a run touches neither the developer's tmux nor
# another run. end_tmux (for the EXIT trap) ends what the run started, by process id: the
# programs started in its panes, then its server; and removes the server's socket file.
tmux_socket="sonitrek_e2e_$$"
tmux() { command tmux -L "$tmux_socket" "$@"; }
# The server stays up between sessions, so that a script that ends its session and starts
# another does not race the server's own exit.
tmux start-server \; set -s exit-empty off

end_tmux() {
  local pane child socket
  socket="${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$tmux_socket"
  for pane in $(tmux list-panes -a -F '#{pane_pid}' 2>/dev/null); do
    for child in $(pgrep -P "$pane" 2>/dev/null); do
      kill "$child" 2>/dev/null || true
    done
  done
  tmux kill-server 2>/dev/null || true
  rm -f "$socket"
}
