// Replacing a file whole, so that a reader, a second writer, a full disk or
// a kill never sees or leaves a part of it.
#pragma once

#include "Outcome.h"
#include "WideText.h"

#include <string>

namespace AdvancedEntrySilent {

// Writes `bytes` to a new temporary file in `folder` (named after `name`,
// unique to the writer: "<name>.<pid>-<n>.tmp", created only when no such
// file exists), checks every write, flushes it to disk, checks the close,
// and then moves it over `folder`\`name` with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH, retrying for about half a second while another
// program holds the file. A link at `name` is replaced, not followed.
// Returns false when any step fails: the temporary file is then deleted and
// an earlier `name` is left exactly as it was. `failure` says which step:
// Outcome::FileReadOnly or FileIsFolder (`name` is left alone),
// DataFolderNotWritable (no temporary file could be made), WriteFailed (a
// write, the flush or the close failed), FileHeld (still held after the
// retries). `folder` is an
// absolute path; the extended-length form is used, so its length is not
// limited by MAX_PATH.
bool ReplaceFileWhole(const WideText& folder, const WideText& name, const std::string& bytes, Outcome& failure);

}  // namespace AdvancedEntrySilent
