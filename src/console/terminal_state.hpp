// The one owner of every change the programs make to a terminal's mode (no
// echo for a password, one key without echo for the key wait). While a
// change lives, the terminal gets its own mode back before the process
// stops (Ctrl-Z) or ends by one of the held signals, and the change is made
// again when the process continues, without a word written. A signal that
// ends the process is raised again with the disposition it had before; one
// that was ignored stays ignored.
#pragma once

namespace console {

enum class terminal_mode {
    no_echo,  // lines as usual, nothing echoed
    one_key,  // each key at once, nothing echoed
};

class terminal_state {
  public:
    // Sets mode on the terminal fd. Nothing changes when fd is no terminal,
    // when the mode cannot be set, or while another state lives.
    terminal_state(int fd, terminal_mode mode);
    ~terminal_state();
    terminal_state(const terminal_state&) = delete;
    terminal_state& operator=(const terminal_state&) = delete;

    // Whether the terminal is in the mode asked for.
    bool active() const { return active_; }

    // Gives the terminal its mode back now; false when it could not. Later
    // calls, and the destructor, do nothing more.
    bool restore();

  private:
    bool active_ = false;
};

}  // namespace console
