# Every unit of the program but main, for the program's build and for the
# fuzz build (tests/fuzz/targets), which compiles them with other flags.
set(TESSARIN_CORE_SOURCES
  console/input.cpp
  console/output.cpp
  console/terminal.cpp
  console/terminal_calls.cpp
  console/terminal_state.cpp
  console/key_press.cpp
  console/screen_name.cpp
  console/name_cut.cpp
  console/ask.cpp
  login/settings.cpp
  login/password.cpp
  login/hash_check.cpp
  login/settings_trust.cpp
  login/settings_place.cpp
  login/settings_folders.cpp
  login/settings_advice.cpp
  storage/coding.cpp
  storage/status.cpp
  storage/sys.cpp
  storage/file.cpp
  storage/plain_file.cpp
  storage/folder_lock.cpp
  process/signal_guard.cpp
  cli/command_options.cpp
  process/ending_signals.cpp
  process/start_program.cpp
  storage/record_scan.cpp
  storage/new_file_mode.cpp
  storage/record_append.cpp
  storage/write_in_full.cpp
  storage/temporary_names.cpp
  storage/whole_file.cpp
  storage/write_place.cpp
  storage/counters.cpp
  storage/bill_rewrite.cpp
  storage/searches.cpp
  operations/add_customer.cpp
  operations/generate_bill.cpp
  operations/display_bill.cpp
  operations/delete_bill.cpp
  operations/report_not_done.cpp
  operations/locked_change.cpp
)
list(TRANSFORM TESSARIN_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/../src/)
set(TESSARIN_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
