#pragma once
// The start-up check of the set-up worker thread: settings written where the runner reads its
// keys from the system key store, which this platform lacks, get the warning at once.
namespace vell {

// Warns when runner_reads_keychain is exactly true and "providers" holds at least one member.
// Reads only; safe on any thread.
void check_keychain_flag();

}  // namespace vell
