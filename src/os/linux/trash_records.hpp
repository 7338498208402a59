#pragma once
// The restore records (info/NAME.trashinfo) that os/linux/trash.cpp writes.
// A record goes in before its file, so a run killed in between leaves a
// record without a file. Each record of ours therefore names its writer (a
// key line the format's readers ignore) and stays locked while its writer is
// at work: a later run tells its own leftovers from a record being written
// right now, and from anyone else's records, which it never touches.

#include "base/descriptor.hpp"
#include "base/error.hpp"

#include <string>
#include <string_view>

namespace tws::os {

// The key line that marks a record as written by this process, newline
// included: "X-Twinsweep-Pid=<process id>\n".
std::string record_writer_line();

// Gives the info folder a record with this text under info_name, never
// replacing one; fails as name_taken when the name is taken.
// The record is written and flushed under a hidden name first, so it never
// shows up incomplete. On success `record` holds it locked: keep it open
// until the file is in files/ (or the record is removed again), as the lock
// tells other runs that its writer is still at work.
Status claim_record(int info_fd, const std::string& info_name, std::string_view text, Descriptor& record);

// Once per process for each trash folder (its info folder): removes what
// killed runs of this program left there. That is a record with our writer
// line whose entry in files/ is missing, or a hidden record that never got
// its name, and only when its writer no longer runs and nobody holds its
// lock. Other records and everything in files/ are left alone.
void remove_stale_records_once(int info_fd, int files_fd);

}  // namespace tws::os
